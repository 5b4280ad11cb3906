"""End-to-end harness: the built door in pseudo-terminals, read by a terminal emulator (pyte).

The door binary comes from the environment variable TAVOLI_BINARY and the shipped data files
from TAVOLI_DATA (tests/CMakeLists.txt sets both for every tests/e2e/test_*.py). Timeouts are
multiplied by TAVOLI_E2E_TIMEOUT_SCALE (for slow sanitizer builds); set TAVOLI_E2E_KEEP=1 to
keep the temporary door directories.

Door directories
    make_door_dir(extra=None) -> pathlib.Path
        A fresh temporary directory holding a copy of the data files; extra maps file names to
        contents (bytes, or str written as code page 437) to add or replace.
    write_lines(path, lines, line_end="\\r\\n")
        Writes a text file (drop file, configuration file) in code page 437 with the given line
        end after every line.

Terminals
    Terminal(encoding="cp437", answer_cursor_position=True, transport="pty", columns=80, rows=25)
        The far end of one connection, emulated with pyte: the caller's BBS terminal
        (encoding "cp437", the default) or the sysop's console (encoding "utf-8", as ncurses
        writes). transport "pty" is a pty pair of the given size (TIOCSWINSZ); "socket" is a
        socketpair (a BBS that hands its door a socket). The emulator behaves as a BBS
        terminal: ESC[2J also homes the cursor, ESC[s / ESC[u save and restore the position,
        blinking is tracked, bold comes from SGR 1 alone and the colours 90-97 are the bright
        foregrounds (pyte takes them for bold, which no later colour clears), ESC [ n b
        repeats the last character as xterm does. When answer_cursor_position is true,
        ESC[6n is answered with ESC[row;colR (the attribute can be changed at any time);
        cursor_requests counts them.
      send(data)                  types bytes (str is encoded with the terminal's encoding)
      pump(timeout=0.0) -> int    reads what the door sent (waiting up to timeout for the first
                                  bytes) into the screen; returns the number of bytes
      wait_for(text, timeout=10, row=None)       pumps until a row (or the given row) contains
                                  text; returns (row, column) where it starts (1-based)
      wait_until(predicate, what, timeout=10)    pumps until predicate(terminal) is true
      wait_for_output(data, timeout=10)          pumps until the raw bytes received contain data
      wait_quiet(quiet=0.3, timeout=10)          pumps until nothing arrives for quiet seconds
      wait_hung_up(timeout=10)    pumps until the door's side of the connection is closed
      row(n) -> str               text of row n (1-based), trailing blanks removed
      rows() -> list[str]         all rows; text() the same joined by newlines
      find(text) -> (row, column) or None
      cell(row, column) -> Char   the pyte cell (data, fg, bg, bold, ..., blink)
      resize(columns, rows)       a pty terminal takes another size (the door sees it)
      attribute(row, column) -> int   the cell's colours as a PC attribute byte (foreground
                                  0-15 with bold as bright, background << 4, 0x80 for blink)
      cursor -> (row, column)     1-based
      output -> bytes             everything received so far, raw
      hung_up -> bool             the door's end has gone (every descriptor closed)
      dump() -> str               numbered rows and the cursor, for failure messages
      close()                     closes our end: for the door, the caller hangs up

    XTERM_KEYS                    what an xterm-256color terminal sends for the sysop's keys
                                  (terminfo strings): "F1".."F12", "UP", "DOWN", "LEFT",
                                  "RIGHT", "HOME", "END", "PGUP", "PGDN", "INS", "DEL",
                                  "ALT-X", "ALT-N"; e.g. console.send(XTERM_KEYS["F8"])

The door's clock
    FakeClock(rate=PAUSE_RATE, start=WHOLE_MINUTE)
        libfaketime preloaded into the door: its clock starts at start (local time
        "YYYY-MM-DD HH:MM:SS"; None: the real time) and runs rate times as fast, and so do its
        sleeps, pauses and time-outs. The monotonic clock stays real (the key decoder's and the
        shell's time-outs). Started at a whole minute, a session that ends within 60 / rate
        seconds has spent no minute in the door.
      jump(seconds)               moves a clock that started at the real time on (the door
                                  reads it anew at every look)
      now() -> time.struct_time   the door's time as far as the test can tell (a little
                                  ahead, never behind); minute_of_day() the same as a number
    RealClock()                   the system's clock, with the same now() and minute_of_day()

Running the door
    run(args, cwd, stdio="pty", terminal=None, console=None, env=None, term=None,
        clock=None) -> Door
        stdio "local": a LOCAL session; the terminal (default: a new UTF-8 Terminal) is the
        door's controlling terminal and standard input, output and error; TERM defaults to
        xterm-256color. stdio "pty" or "socket": a "/FD" session; the caller's terminal (default:
        a new cp437 Terminal of that transport) is the door's standard input and output, and
        (for a pty) its controlling terminal, as a BBS sets it up; TERM defaults to "ansi";
        console, a UTF-8 Terminal, becomes the sysop's screen through TAVOLI_CONSOLE. Standard
        error goes to a file (Door.stderr_text()) unless stdio is "local". clock (a FakeClock
        or RealClock) is the door's; None is the real one.
    Door
      terminal, console           the Terminals
      wait(timeout=10) -> int     pumps every terminal until the door ends; its exit code. On
                                  a timeout the door is killed and HarnessError shows the
                                  screens and standard error
      alive() -> bool; pid
      hangup()                    the caller hangs up (closes the caller's terminal)
      signal(signum)              e.g. signal.SIGHUP, signal.SIGTERM
      kill()                      SIGKILL and reap
      stderr_text() -> str
      close()                     kills a door still running, closes its terminals
    Door is a context manager that closes it at the end.

While a terminal waits, the other terminal of the same door (caller and console) is read too,
so that a door writing to both never stalls.

Failures raise HarnessError (an AssertionError) with a dump of the screens involved.
"""

import atexit
import codecs
import collections
import errno
import fcntl
import glob
import os
import pathlib
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import termios
import time

import pyte

BINARY = os.environ.get("TAVOLI_BINARY", "")
DATA = os.environ.get("TAVOLI_DATA", "")
TIMEOUT_SCALE = float(os.environ.get("TAVOLI_E2E_TIMEOUT_SCALE", "1"))
KEEP_DIRS = os.environ.get("TAVOLI_E2E_KEEP", "") not in ("", "0")


class HarnessError(AssertionError):
    pass


def _scaled(seconds):
    return seconds * TIMEOUT_SCALE


# ---------------------------------------------------------------------------------------------
# Door directories

_made_dirs = []


@atexit.register
def _remove_door_dirs():
    if KEEP_DIRS:
        return
    for path in _made_dirs:
        shutil.rmtree(path, ignore_errors=True)


def make_door_dir(extra=None):
    if not DATA or not os.path.isdir(DATA):
        raise HarnessError("TAVOLI_DATA does not name the data directory: %r" % DATA)
    path = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-door-"))
    _made_dirs.append(path)
    for entry in os.scandir(DATA):
        if entry.is_dir():
            shutil.copytree(entry.path, path / entry.name)
        else:
            shutil.copy2(entry.path, path / entry.name)
    for name, content in (extra or {}).items():
        target = path / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(content.encode("cp437") if isinstance(content, str) else content)
    return path


def write_lines(path, lines, line_end="\r\n"):
    pathlib.Path(path).write_bytes("".join(line + line_end for line in lines).encode("cp437"))


# ---------------------------------------------------------------------------------------------
# The terminal emulator

_PC_COLOUR = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5,
              "brown": 6, "yellow": 6, "white": 7}
_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
_PALETTE_TO_PC = {colour: _ANSI_TO_PC[index % 8] + (8 if index >= 8 else 0)
                  for index, colour in enumerate(pyte.graphics.FG_BG_256[:16])}


XTERM_KEYS = {
    "F1": "\x1bOP", "F2": "\x1bOQ", "F3": "\x1bOR", "F4": "\x1bOS", "F5": "\x1b[15~",
    "F6": "\x1b[17~", "F7": "\x1b[18~", "F8": "\x1b[19~", "F9": "\x1b[20~", "F10": "\x1b[21~",
    "F11": "\x1b[23~", "F12": "\x1b[24~", "UP": "\x1bOA", "DOWN": "\x1bOB", "RIGHT": "\x1bOC",
    "LEFT": "\x1bOD", "HOME": "\x1bOH", "END": "\x1bOF", "PGUP": "\x1b[5~", "PGDN": "\x1b[6~",
    "INS": "\x1b[2~", "DEL": "\x1b[3~", "ALT-X": "\x1bx", "ALT-N": "\x1bn",
}


class Char(collections.namedtuple("Char", pyte.screens.Char._fields + ("blink",))):
    __slots__ = ()

    def __new__(cls, data, fg="default", bg="default", bold=False, italics=False,
                underscore=False, strikethrough=False, reverse=False, blink=False):
        return super().__new__(cls, data, fg, bg, bold, italics, underscore, strikethrough,
                               reverse, blink)


class _BbsScreen(pyte.Screen):
    """pyte's screen with the habits of a BBS terminal and a reply channel for ESC[6n."""

    def __init__(self, columns, lines, terminal):
        self._terminal = terminal
        self._saved_position = None
        self._last_drawn = ""
        super().__init__(columns, lines)

    @property
    def default_char(self):
        return Char(data=" ", reverse=pyte.modes.DECSCNM in self.mode)

    def reset(self):
        super().reset()
        self.cursor.attrs = self.default_char

    def select_graphic_rendition(self, *attrs, **kwargs):
        # Blinking is tracked here; bold only by 1, 22 and 0, as a terminal does: pyte also
        # turns it on for the bright colours 90-97, and no later colour turns it off. Those
        # colours are the bright foregrounds ("brightcyan" where pyte says "cyan").
        plain = not attrs or attrs == (0,)
        blink = False if plain else self.cursor.attrs.blink
        bold = False if plain else self.cursor.attrs.bold
        bright = None
        codes = iter(attrs)
        for attr in codes:
            if attr in (38, 48):  # an extended colour: its parameters are no codes
                if attr == 38:
                    bright = False
                for _ in range(4 if next(codes, None) == 2 else 1):
                    next(codes, None)
            elif 30 <= attr <= 39:
                bright = False
            elif 90 <= attr <= 97:
                bright = True
            elif attr == 0:
                blink = bold = False
            elif attr == 25:
                blink = False
            elif attr in (5, 6):
                blink = True
            elif attr == 22:
                bold = False
            elif attr == 1:
                bold = True
        super().select_graphic_rendition(*attrs)
        self.cursor.attrs = self.cursor.attrs._replace(blink=blink, bold=bold)
        if bright:
            self.cursor.attrs = self.cursor.attrs._replace(fg="bright" + self.cursor.attrs.fg)

    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how == 2:
            self.cursor_position()

    def save_cursor_position(self, *args, **kwargs):
        self._saved_position = (self.cursor.y, self.cursor.x)

    def restore_cursor_position(self, *args, **kwargs):
        if self._saved_position is not None:
            self.cursor_position(self._saved_position[0] + 1, self._saved_position[1] + 1)

    def report_device_status(self, mode, *args, **kwargs):
        if mode == 6:
            self._terminal.cursor_requests += 1
            if self._terminal.answer_cursor_position:
                super().report_device_status(mode)
        else:
            super().report_device_status(mode)

    def write_process_input(self, data):
        self._terminal.send(data)

    def draw(self, data):
        super().draw(data)
        if data:
            self._last_drawn = data[-1]

    def repeat_last(self, count=1, *args, **kwargs):
        """REP (ESC [ n b), which ncurses sends for a run of one character."""
        if self._last_drawn:
            self.draw(self._last_drawn * max(count, 1))


class _BbsStream(pyte.Stream):
    csi = dict(pyte.Stream.csi, s="save_cursor_position", u="restore_cursor_position",
               b="repeat_last")


class Terminal:
    def __init__(self, encoding="cp437", answer_cursor_position=True, transport="pty",
                 columns=80, rows=25):
        self.encoding = encoding
        self.answer_cursor_position = answer_cursor_position
        self.transport = transport
        self.columns = columns
        self.lines = rows
        self.cursor_requests = 0
        self.hung_up = False
        self._peers = []  # the other terminals of the same door, kept flowing while we wait
        self._output = bytearray()
        self._decoder = codecs.getincrementaldecoder(encoding)("replace")
        self._screen = _BbsScreen(columns, rows, self)
        self._stream = _BbsStream(self._screen)
        if transport == "pty":
            self._master, slave = os.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            self.slave_name = os.ttyname(slave)
            self._door_end = slave
        elif transport == "socket":
            ours, theirs = socket.socketpair()
            self._socket = ours
            self._master = ours.fileno()
            self.slave_name = None
            self._door_end = theirs.detach()
        else:
            raise ValueError("transport must be 'pty' or 'socket'")
        os.set_blocking(self._master, False)

    # The door's end, handed to the child; the parent keeps no copy, so that the door's hang-up
    # is seen here.
    def _take_door_end(self):
        if self._door_end is None:
            if self.slave_name is None:
                raise HarnessError("a socket terminal serves one door run only")
            self._door_end = os.open(self.slave_name, os.O_RDWR | os.O_NOCTTY)
        fd, self._door_end = self._door_end, None
        self.hung_up = False
        return fd

    def fileno(self):
        return self._master

    @property
    def output(self):
        return bytes(self._output)

    @property
    def cursor(self):
        return (self._screen.cursor.y + 1, self._screen.cursor.x + 1)

    def send(self, data):
        if isinstance(data, str):
            data = data.encode(self.encoding)
        view = memoryview(data)
        deadline = time.monotonic() + _scaled(10)
        while view:
            try:
                written = os.write(self._master, view)
                view = view[written:]
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise HarnessError("the door does not read its input\n" + self.dump())
                self._pump_with_peers(0.01)  # the door may be waiting for us to read first
            except OSError as error:
                if error.errno in (errno.EIO, errno.EPIPE, errno.ECONNRESET, errno.EBADF):
                    self.hung_up = True
                    return
                raise

    def pump(self, timeout=0.0):
        if self._master is None:
            return 0
        total = 0
        try:
            ready, _, _ = select.select([self._master], [], [], max(timeout, 0))
        except (OSError, ValueError):
            return 0
        while ready:
            try:
                chunk = os.read(self._master, 65536)
            except BlockingIOError:
                break
            except OSError as error:
                if error.errno in (errno.EIO, errno.ECONNRESET):
                    self.hung_up = True
                    break
                raise
            if not chunk:
                self.hung_up = True
                break
            total += len(chunk)
            self._receive(chunk)
        return total

    def _receive(self, chunk):
        """Takes bytes the door sent: kept as they came and shown on the screen."""
        self._output += chunk
        self._stream.feed(self._decoder.decode(chunk))

    # Reads this terminal (waiting up to timeout) and, without waiting, the door's others.
    def _pump_with_peers(self, timeout):
        count = self.pump(timeout)
        for peer in self._peers:
            peer.pump(0)
        return count

    def wait_until(self, predicate, what, timeout=10.0):
        deadline = time.monotonic() + _scaled(timeout)
        while True:
            self._pump_with_peers(0)
            if predicate(self):
                return
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise HarnessError("timed out after %.1fs waiting for %s\n%s"
                                   % (_scaled(timeout), what, self.dump()))
            self._pump_with_peers(min(remaining, 0.05))

    def wait_for(self, text, timeout=10.0, row=None):
        where = "row %d" % row if row else "the screen"
        found = []

        def on_screen(terminal):
            position = terminal.find(text, row)
            if position:
                found.append(position)
            return bool(position)

        self.wait_until(on_screen, "%r on %s" % (text, where), timeout)
        return found[-1]

    def wait_for_shown(self, text, timeout=10.0):
        """Waits until text has been sent, colours and cursor moves aside: for a line the door
        clears again soon after, which a loaded machine may read in one piece with the clearing."""
        def sent(terminal):
            plain = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", terminal._output)
            return text in plain.decode(terminal.encoding, "replace")

        self.wait_until(sent, "%r sent" % text, timeout)

    def wait_for_output(self, data, timeout=10.0):
        if isinstance(data, str):
            data = data.encode(self.encoding)
        self.wait_until(lambda terminal: data in terminal._output, "the bytes %r" % data, timeout)

    def wait_quiet(self, quiet=0.3, timeout=10.0):
        deadline = time.monotonic() + _scaled(timeout)
        last_output = time.monotonic()
        while time.monotonic() - last_output < quiet:
            if self._pump_with_peers(0.02):
                last_output = time.monotonic()
            if time.monotonic() > deadline:
                raise HarnessError("the door kept sending for %.1fs\n%s"
                                   % (_scaled(timeout), self.dump()))

    def wait_hung_up(self, timeout=10.0):
        self.wait_until(lambda terminal: terminal.hung_up, "the door to hang up", timeout)

    def row(self, n):
        return self._screen.display[n - 1].rstrip()

    def rows(self):
        return [line.rstrip() for line in self._screen.display]

    def text(self):
        return "\n".join(self.rows())

    def find(self, text, row=None):
        numbers = [row] if row else range(1, self.lines + 1)
        for n in numbers:
            column = self._screen.display[n - 1].find(text)
            if column >= 0:
                return (n, column + 1)
        return None

    def cell(self, row, column):
        return self._screen.buffer[row - 1][column - 1]

    def resize(self, columns, rows):
        """A pty terminal changes its size: the door's end learns it (TIOCSWINSZ), the screen
        keeps what it shows."""
        fcntl.ioctl(self._master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self._screen.resize(rows, columns)
        self.columns, self.lines = columns, rows

    def attribute(self, row, column):
        cell = self.cell(row, column)
        foreground = self._pc_colour(cell.fg, 7)
        if cell.bold:
            foreground |= 8
        background = self._pc_colour(cell.bg, 0) & 7
        if cell.reverse:
            foreground, background = background, foreground & 7
        return foreground | background << 4 | (0x80 if cell.blink else 0)

    @staticmethod
    def _pc_colour(name, default):
        if name == "default":
            return default
        if name in _PC_COLOUR:
            return _PC_COLOUR[name]
        if name.startswith("bright") and name[6:] in _PC_COLOUR:
            return _PC_COLOUR[name[6:]] | 8
        return _PALETTE_TO_PC.get(name, default)

    def dump(self):
        lines = ["%s terminal, cursor at row %d column %d%s:"
                 % (self.encoding, self.cursor[0], self.cursor[1],
                    ", hung up" if self.hung_up else "")]
        lines += ["%02d|%s|" % (n + 1, line) for n, line in enumerate(self._screen.display)]
        return "\n".join(lines)

    def close(self):
        if self._master is None:
            return
        if self.transport == "socket":
            self._socket.close()
        else:
            os.close(self._master)
        self._master = None
        if self._door_end is not None:
            os.close(self._door_end)
            self._door_end = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# ---------------------------------------------------------------------------------------------
# The door's clock

# The door's pauses (two seconds after each answer, the terminal probe's wait) at this rate take
# a fifth of the time; the probe still leaves the emulator 0.4 s to answer.
PAUSE_RATE = 5
WHOLE_MINUTE = "2024-05-13 20:30:00"


def _faketime_library():
    for pattern in ("/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
                    "/usr/local/lib/faketime/libfaketime.so.1"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    raise HarnessError("libfaketime is not installed (tools/install-deps installs faketime)")


class RealClock:
    def environment(self):
        return {}

    def started(self):
        pass

    def now(self):
        return time.localtime()

    def minute_of_day(self):
        now = self.now()
        return now.tm_hour * 60 + now.tm_min


class FakeClock(RealClock):
    def __init__(self, rate=PAUSE_RATE, start=WHOLE_MINUTE):
        self.rate = rate
        self.start = start
        self._offset = 0
        self._started_at = None
        self._timestamp_file = None
        if start is None:
            # Read anew at every look at the clock, which is slower: only where it can jump.
            directory = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-clock-"))
            _made_dirs.append(directory)
            self._timestamp_file = directory / "timestamp"
            self._write_timestamp()

    def _write_timestamp(self):
        self._timestamp_file.write_text("%+d x%g\n" % (self._offset, self.rate))

    def environment(self):
        environment = {"LD_PRELOAD": _faketime_library(), "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
        if self._timestamp_file is None:
            environment["FAKETIME"] = "@%s x%g" % (self.start, self.rate)
        else:
            environment.update(FAKETIME_TIMESTAMP_FILE=str(self._timestamp_file), FAKETIME_NO_CACHE="1")
        return environment

    def started(self):
        self._real_start = time.time()
        self._started_at = time.monotonic()

    def jump(self, seconds):
        if self.start is not None:
            raise HarnessError("only a clock that started at the real time can jump")
        self._offset += seconds
        self._write_timestamp()

    def now(self):
        if self._started_at is None:
            raise HarnessError("the door has not started on this clock")
        if self.start is None:
            begin = self._real_start + self._offset
        else:
            begin = time.mktime(time.strptime(self.start, "%Y-%m-%d %H:%M:%S"))
        return time.localtime(begin + self.rate * (time.monotonic() - self._started_at))


# ---------------------------------------------------------------------------------------------
# The door process

class Door:
    def __init__(self, process, terminal, console, stderr_file):
        self.process = process
        self.terminal = terminal
        self.console = console
        self._stderr_file = stderr_file

    @property
    def pid(self):
        return self.process.pid

    def _terminals(self):
        return [t for t in (self.terminal, self.console) if t is not None]

    def pump(self, timeout=0.0):
        readable = [t for t in self._terminals() if t._master is not None]
        if not readable:
            time.sleep(timeout)
            return
        select.select(readable, [], [], timeout)
        for terminal in readable:
            terminal.pump(0)

    def alive(self):
        return self.process.poll() is None

    def wait(self, timeout=10.0):
        deadline = time.monotonic() + _scaled(timeout)
        while self.process.poll() is None:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                self.kill()
                raise HarnessError("the door did not end within %.1fs\n%s"
                                   % (_scaled(timeout), self.describe()))
            self.pump(min(remaining, 0.05))
        for terminal in self._terminals():
            terminal.pump(0)
        return self.process.returncode

    def hangup(self):
        self.terminal.close()

    def signal(self, signum):
        if self.alive():
            self.process.send_signal(signum)

    def kill(self):
        if self.alive():
            self.process.kill()
        self.process.wait()

    def stderr_text(self):
        if self._stderr_file is None:
            return ""
        self._stderr_file.seek(0)
        return self._stderr_file.read().decode("utf-8", "replace")

    def describe(self):
        parts = [t.dump() for t in self._terminals()]
        errors = self.stderr_text()
        if errors:
            parts.append("standard error:\n" + errors)
        return "\n".join(parts)

    def close(self):
        self.kill()
        for terminal in self._terminals():
            terminal.close()
        if self._stderr_file is not None:
            self._stderr_file.close()
            self._stderr_file = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _controlling_terminal():
    # Runs in the child after setsid(): standard input becomes its controlling terminal.
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def allow_preload(environment):
    """A preloaded library (the fake clock) comes before a sanitizer's runtime; a plain build
    ignores the option."""
    if "LD_PRELOAD" in environment:
        given = environment.get("ASAN_OPTIONS", "")
        environment["ASAN_OPTIONS"] = ":".join(filter(None, [given, "verify_asan_link_order=0"]))


def run(args, cwd, stdio="pty", terminal=None, console=None, env=None, term=None, clock=None):
    if not BINARY or not os.access(BINARY, os.X_OK):
        raise HarnessError("TAVOLI_BINARY does not name the door program: %r" % BINARY)
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("LINES", "COLUMNS", "TAVOLI_CONSOLE")}
    stderr_file = None
    if stdio == "local":
        terminal = terminal or Terminal(encoding="utf-8")
        environment["TERM"] = term or "xterm-256color"
    elif stdio in ("pty", "socket"):
        terminal = terminal or Terminal(transport=stdio)
        environment["TERM"] = term or "ansi"
        if console is not None:
            environment["TAVOLI_CONSOLE"] = console.slave_name
        stderr_file = tempfile.TemporaryFile()
    else:
        raise ValueError("stdio must be 'local', 'pty' or 'socket'")
    if clock is not None:
        environment.update(clock.environment())
    environment.update(env or {})
    allow_preload(environment)

    if console is not None:
        terminal._peers, console._peers = [console], [terminal]
    door_end = terminal._take_door_end()
    if clock is not None:
        clock.started()
    try:
        process = subprocess.Popen(
            [BINARY] + [str(arg) for arg in args], cwd=str(cwd), env=environment,
            stdin=door_end, stdout=door_end,
            stderr=door_end if stderr_file is None else stderr_file,
            start_new_session=True,
            preexec_fn=_controlling_terminal if terminal.transport == "pty" else None)
    finally:
        os.close(door_end)
    return Door(process, terminal, console, stderr_file)


class SystemLog:
    """A system log of the test's own that any user may send to."""

    def __init__(self, test):
        directory = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-syslog-"))
        test.addCleanup(shutil.rmtree, directory, True)
        directory.chmod(0o755)
        self.address = str(directory / "log")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.listener.bind(self.address)
        os.chmod(self.address, 0o777)
        test.addCleanup(self.listener.close)

    def messages(self):
        self.listener.setblocking(False)
        found = []
        while True:
            try:
                found.append(self.listener.recv(4096).decode("cp437"))
            except BlockingIOError:
                return found
