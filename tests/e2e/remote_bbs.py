"""A BBS that runs the door for a remote caller, for the end-to-end scripts.

    node = Node(door_sys=DOOR_SYS_52)     a door directory with the shipped data, TAVOLI.CFG and
                                          node1/DOOR.SYS (LF line ends, dated in the past); the
                                          door runs on node.clock, a harness.FakeClock (its
                                          pauses five times as fast, from a whole minute) unless
                                          another clock is given
    node.write_config(drop_file, more)    TAVOLI.CFG naming another drop file
    door = node.start()                   tavoli TAVOLI.CFG /FD, the caller on a pty
    node.written_back() -> list[str]      DOOR.SYS as the door left it, split at CR LF
    node.expected_lines(minutes_left)     what it must hold: the writer's table applied to the
                                          lines the BBS wrote
    node.minutes_left_range(entry)        the minutes left it may hold by the door's clock
    to_menu(terminal)                     from the title's "Press (ENTER)" to the main menu
    ends_within(test, door, action, what) runs action (a hang-up, a signal), measures the time
                                          until the process has ended and prints it
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# Every line holds something, so that each one is seen to go back where it came from. Lines 33
# and 34 (main and general paths) are set: the writer then writes all 52 lines.
DOOR_SYS_52 = [
    "COM1:", "38400", "8", "2", "38400", "Y", "N", "Y", "N", "ALICE CALLER",
    "Springfield, OR", "503-555-1234", "503-555-9876", "SECRET", "110", "42", "03/14/94",
    "5400", "90", "GR", "23", "N", "1,2,3", "5", "12/31/99", "17", "Z", "12", "34", "56",
    "1000", "01/01/70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "Sy Op", "Ally", "23:00", "Y", "Y",
    "N", "7", "0", "01/01/24", "10:00", "09:00", "50", "3", "120", "340", "Plays trivia", "4",
    "9",
]
DOOR_SYS_32 = DOOR_SYS_52[:32]
MINUTES_LINE = 19  # 1-based

MENU = "Choose 1, 2, 3, H, or Q to Quit:"
QUESTION = "Choose A, B, C, D, or (Q)uit:"
PRESS_ENTER = "Press (ENTER) to Continue"

# A hang-up must give the node back within this (the limit).
PROMPT_END = 1.0


def sanitizer_options(*options):
    """The environment for a door that may be a sanitizer build: the given AddressSanitizer
    options added to those of the test run (a plain build ignores them)."""
    given = os.environ.get("ASAN_OPTIONS", "")
    return {"ASAN_OPTIONS": ":".join([given] + list(options) if given else list(options))}


def log_line_pattern(form, number, checkpoint):
    """One VELKOR.ERR line: form is "in Line" (ReportError) or "AT LINE" (EndSession)."""
    joint = " in Line" if form == "in Line" else " AT LINE "
    # Each number in the door's style: a blank for the sign, the digits, a trailing blank.
    text = "Velkor: ERROR # " + " %d " % number + joint + " %d " % checkpoint + " ON "
    return re.compile("^" + re.escape(text) + r"\d\d-\d\d-\d{4} AT \d\d:\d\d:\d\d$")


class Node:
    def __init__(self, door_sys=DOOR_SYS_52, drop_name="DOOR.SYS", config_drop=None,
                 extra=None, configuration=True, clock=None):
        self.door_dir = harness.make_door_dir(extra)
        self.node_dir = self.door_dir / "node1"
        self.node_dir.mkdir()
        self.door_sys = list(door_sys) if door_sys is not None else None
        self.drop_file = self.node_dir / drop_name
        if door_sys is not None:
            harness.write_lines(self.drop_file, door_sys, line_end="\n")
            os.utime(self.drop_file, (1, 1))
        self.config = self.door_dir / "TAVOLI.CFG"
        if configuration:
            self.write_config(config_drop or self.drop_file)
        self.clock = clock or harness.FakeClock()
        self.started_minute = None

    def write_config(self, drop_file, more_lines=()):
        harness.write_lines(self.config, [str(drop_file), "Test BBS", "Sy", "Op"]
                            + list(more_lines))

    def start(self, args=("/FD",), wrapper=(), **run_options):
        """Starts the door; wrapper is a command put in front of it (a shell)."""
        binary = harness.BINARY
        if wrapper:
            args = list(wrapper[1:]) + [binary, self.config] + list(args)
            binary = wrapper[0]
        else:
            args = [self.config] + list(args)
        saved, harness.BINARY = harness.BINARY, binary
        try:
            door = harness.run(args, self.door_dir, clock=self.clock, **run_options)
        finally:
            harness.BINARY = saved
        self.started_minute = self.clock.minute_of_day()
        return door

    def written_back(self):
        data = self.drop_file.read_bytes()
        if not data.endswith(b"\r\n"):
            raise AssertionError("DOOR.SYS does not end in CR LF: %r" % data[-40:])
        return data.decode("cp437").split("\r\n")[:-1]

    def was_written_back(self):
        return os.stat(self.drop_file).st_mtime > 1

    def expected_lines(self, minutes_left):
        """The writer's table over what the BBS wrote: the date on line 17 as mm-dd-yy, the
        minutes left on line 19, graphics upper-cased; the rest as read (trimmed)."""
        lines = [line.strip() for line in self.door_sys]
        date = lines[16]
        lines[16] = "%s-%s-%s" % (date[0:2], date[3:5], date[-2:])
        lines[MINUTES_LINE - 1] = str(minutes_left)
        lines[19] = lines[19].upper()
        long_form = len(lines) > 33 and lines[32] and lines[33]
        return lines if long_form else lines[:32]

    def minutes_left_range(self, entry_minutes, used_at_least=0):
        """The minutes left that the door may have written: the entry minutes less the minutes
        that passed on the door's clock between the start and now."""
        passed = (self.clock.minute_of_day() - self.started_minute) % 1440
        return range(entry_minutes - passed - used_at_least, entry_minutes - used_at_least + 1)

    def log_lines(self):
        path = self.door_dir / "VELKOR.ERR"
        if not path.exists():
            return []
        data = path.read_bytes()
        if not data.endswith(b"\r\n"):
            raise AssertionError("VELKOR.ERR does not end in CR LF: %r" % data)
        return data.decode("cp437").split("\r\n")[:-1]

    def leftovers(self):
        """Temporary files of the atomic rewrite that were left behind."""
        return [p.name for p in self.door_dir.rglob("*") if ".tavoli-tmp" in p.name]


def check_written_back(test, node, minutes_left):
    """DOOR.SYS line by line: the writer's table, with line 19 one of minutes_left."""
    got = node.written_back()
    expected = node.expected_lines(0)
    test.assertEqual(len(got), len(expected), "\n".join(got))
    test.assertIn(int(got[MINUTES_LINE - 1]), minutes_left, "line 19, the minutes left")
    expected[MINUTES_LINE - 1] = got[MINUTES_LINE - 1]
    for number, (line, want) in enumerate(zip(got, expected), start=1):
        test.assertEqual(line, want, "line %d of DOOR.SYS" % number)


def to_menu(terminal):
    terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
    terminal.send("\r")
    terminal.wait_for("The Realm of Tavolia presents", timeout=10)
    terminal.wait_for(PRESS_ENTER, row=23)
    terminal.send("\r")
    terminal.wait_for(MENU, row=19)


def ends_within(test, door, action, what, limit=PROMPT_END):
    """Runs action, then waits for the door to end; prints and checks the time it took."""
    started = time.monotonic()
    action()
    while door.alive() and time.monotonic() - started < harness._scaled(10):
        time.sleep(0.005)
    elapsed = time.monotonic() - started
    code = door.wait(timeout=1)
    print("%s: the door ended %.3f s later with exit code %d" % (what, elapsed, code))
    sys.stdout.flush()
    test.assertEqual(code, 0, door.describe())
    test.assertLess(elapsed, harness._scaled(limit), what)
    return elapsed
