"""The sysop at the console of a remote session.

A BBS runs the door with "/FD": the caller is on the door's standard input and output (a pty),
and TAVOLI_CONSOLE names a second pty, the sysop's terminal. Both ends are read by the harness's
terminal emulator. The sysop's keys are sent to the console as an xterm sends them (cursor keys
both in normal mode, ESC [ A, and in application mode, ESC O A; F-keys as ESC O S and ESC [ 15 ~,
F4 also as a VT220 sends it, ESC [ 14 ~; ALT-X as ESC x); the door runs with
TERM=xterm-256color, so ncurses recognises some of them itself and the door's key decoder the
rest.

Each case of the table starts a door at the title's "Press (ENTER)" prompt, drives it, and checks
both screens and the files left behind. Whatever the sysop does, the caller never receives the
status rows. Further tests: a console that goes away, a caller who hangs up while the sysop is
in the shell, and sessions without a usable console.
"""

import dataclasses
import os
import pathlib
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import MINUTES_LINE, Node  # noqa: E402

KEYS = dict(harness.XTERM_KEYS, **{
    "UP": "\x1b[A", "UP (application mode)": "\x1bOA", "DOWN": "\x1b[B", "HOME": "\x1b[H",
    "F4 (VT220)": "\x1b[14~", "ESC": "\x1b"})
UNNAMED_KEYS = ["F1", "F2", "F6", "F11", "F12", "END", "PGUP", "INS", "ESC"]
TITLE = "Tavolian Trivia v1.9 - Compiled 02/07/94"
PRESS_ENTER = "Press (ENTER) to Continue"
OPENING = "The Realm of Tavolia presents"
STATUS_TEXTS = [b"HOME=Help", b"Times On=", b"Sec(0)="]


def field(data, offset, value):
    data[offset:offset + len(value)] = value


def pcboard_files(door_dir):
    """Mary on node 2 of a PCBoard: PCBOARD.SYS with a blank sysop-next mark, PCBOARD.DAT, the
    users file with her record (number 2) and the caller log. Gives the PCBOARD.SYS path."""
    node = door_dir / "node2"
    node.mkdir()
    sys_record = bytearray(b" " * 128)
    for offset, value in [
            (0, b"-1"), (2, b" 0"), (4, b" 0"), (6, b" 0"), (8, b" "), (9, b"-1"), (11, b"Y"),
            (12, b"A"), (13, b"38400"), (18, b"38400"), (23, (2).to_bytes(2, "little")),
            (25, b"MARY"), (40, b"SECRET"), (52, (600).to_bytes(2, "little")),
            (54, (0).to_bytes(2, "little")), (56, b"10:00"), (61, (60).to_bytes(2, "little")),
            (63, (512).to_bytes(2, "little")), (65, b"0"), (80, b"ENG "),
            (84, b"MARY SMITH"), (109, (60).to_bytes(2, "little")), (111, b"\x02"),
            (125, b"1")]:
        field(sys_record, offset, value)
    (node / "PCBOARD.SYS").write_bytes(bytes(sys_record))
    dos = lambda path: "C:" + str(path).upper().replace("/", "\\")  # noqa: E731
    lines = {29: dos(door_dir / "users"), 30: dos(door_dir / "caller"), 78: "0", 90: "-1"}
    harness.write_lines(node / "PCBOARD.DAT",
                        [lines.get(n, "setting %d" % n) for n in range(1, 120)])
    user = bytearray(b" " * 400)
    for offset, value in [(25, b"SPRINGFIELD"), (87, b"940314"), (98, b"N"), (99, b"Z"),
                          (107, b"\x64"), (108, (42).to_bytes(2, "little")), (110, b"\x17")]:
        field(user, offset, value)
    (door_dir / "users").write_bytes(bytes(b" " * 400) + bytes(user) + bytes(b" " * 400))
    (door_dir / "caller2").write_bytes(b"")
    return node / "PCBOARD.SYS"


def shell_script(door_dir, body):
    script = door_dir / "shell.sh"
    script.write_text("#!/bin/sh\n" + body)
    script.chmod(0o755)
    return str(script)


@dataclasses.dataclass
class Session:
    door: object
    caller: object
    console: object
    door_dir: pathlib.Path
    drop_file: pathlib.Path

    def key(self, name):
        self.console.send(KEYS[name])

    def status_minutes_left(self):
        return self.console.row(25)[69:73].strip()

    def text_area(self, terminal):
        return terminal.rows()[:23]

    def assert_same_text_area(self, test):
        """Rows 1-23 of both screens hold the same characters and colours."""
        self.console.wait_quiet(0.2)
        self.caller.wait_quiet(0.2)
        test.assertEqual(self.text_area(self.console), self.text_area(self.caller),
                         self.door.describe())
        for row in range(1, 24):
            for column in range(1, 81):
                if self.caller.cell(row, column).data.strip():
                    test.assertEqual(self.console.attribute(row, column),
                                     self.caller.attribute(row, column),
                                     "colour at row %d column %d\n%s"
                                     % (row, column, self.door.describe()))


# ---------------------------------------------------------------------------------------------
# The cases: each drives a session that stands at the title's Press (ENTER).

def time_keys(test, s):
    test.assertEqual(s.status_minutes_left(), "90")
    before = len(s.caller.output)
    for name in ["UP", "UP (application mode)", "DOWN"]:
        s.key(name)
    s.console.wait_until(lambda c: s.status_minutes_left() == "95", "95 minutes left")
    s.key("RIGHT")
    s.console.wait_for("Sec(0)=111", row=25)
    test.assertEqual(len(s.caller.output), before, "the caller received something")
    s.key("F8")
    test.assertEqual(s.door.wait(), 0, s.door.describe())
    lines = s.drop_file.read_bytes().split(b"\r\n")
    test.assertEqual(lines[MINUTES_LINE - 1], b"95")
    test.assertEqual(lines[14], b"111", "security level")


def chat(test, s):
    s.caller.send("abc")  # typed at the prompt, not echoed there
    s.caller.wait_quiet(0.3)
    s.key("F10")
    for screen in (s.console, s.caller):
        screen.wait_for("Sysop CHAT active at ", row=1)
    s.console.send("Hello from the sysop\r")
    for screen in (s.console, s.caller):
        screen.wait_for("Hello from the sysop", row=3)
    s.caller.send("Hi from the caller\r")
    for screen in (s.console, s.caller):
        screen.wait_for("Hi from the caller", row=4)
    s.key("ESC")
    for screen in (s.console, s.caller):
        screen.wait_for("Sysop CHAT ended at ", row=7)
        screen.wait_for(PRESS_ENTER, row=23)
    s.assert_same_text_area(test)
    test.assertEqual(s.status_minutes_left(), "90", "a chat inside one minute costs nothing")

    s.caller.send("\r")  # the chat's Press (ENTER): the interrupted prompt comes back
    for screen in (s.console, s.caller):
        screen.wait_for(TITLE, row=2)
        screen.wait_for(PRESS_ENTER, row=23)
    s.assert_same_text_area(test)
    test.assertEqual(s.console.cursor, s.caller.cursor)
    s.caller.send("\r")
    for screen in (s.console, s.caller):
        screen.wait_for(OPENING)
    s.assert_same_text_area(test)


def shell(test, s):
    s.key("F5")
    s.console.wait_for_output(b"shell output on the console")
    s.console.wait_for_output(b"written to /dev/tty")
    for screen in (s.console, s.caller):
        screen.wait_for("I'm back. Thanks for waiting!", row=3)
    test.assertEqual((s.door_dir / "marker").read_text(), "the shell ran\n")
    away = s.caller.output.find(b"Sysop has exited to DOS ...")
    back = s.caller.output.find(b"I'm back. Thanks for waiting!")
    test.assertTrue(0 <= away < back, s.door.describe())
    for shell_text in (b"shell output", b"/dev/tty", b"$", b"#"):
        test.assertNotIn(shell_text, s.caller.output[away:back])
    s.caller.send("\r")
    for screen in (s.console, s.caller):
        screen.wait_for(TITLE, row=2)
    s.assert_same_text_area(test)


def shell_that_cannot_start(test, s):
    s.key("F5")
    s.console.wait_for("Cannot start the shell /nonexistent: No such file or directory.", row=6)
    s.caller.wait_for("I'm back. Thanks for waiting!", row=3)
    test.assertNotIn(b"Cannot start", s.caller.output)
    s.caller.send("\r")
    for screen in (s.console, s.caller):
        screen.wait_for(TITLE, row=2)
    s.assert_same_text_area(test)


def display_toggle(test, s):
    before = len(s.caller.output)
    s.key("F9")
    s.console.wait_until(lambda c: not any(c.rows()), "a blank console")
    s.key("F9")
    s.console.wait_for("HOME=Help", row=25)
    s.console.wait_quiet(0.2)
    test.assertEqual(s.text_area(s.console), [""] * 23)
    test.assertEqual(len(s.caller.output), before, "the caller received something")
    test.assertIn(PRESS_ENTER, s.caller.row(23))
    s.caller.send("\r")
    for screen in (s.console, s.caller):
        screen.wait_for(OPENING)
    s.assert_same_text_area(test)


def back_to_the_bbs(test, s):
    s.key("F8")
    test.assertEqual(s.door.wait(), 0, s.door.describe())
    s.caller.wait_for("Thank you for using TAVOLIAN TRIVIA")
    s.caller.wait_for("Please wait while Test BBS reloads.")
    test.assertGreater(os.stat(s.drop_file).st_mtime, 1, "DOOR.SYS not written back")
    lines = s.drop_file.read_bytes().split(b"\r\n")
    test.assertEqual(lines[MINUTES_LINE - 1], b"90")


def alt_x_on_door_sys(test, s):
    status = s.console.rows()[23:]
    before = len(s.caller.output)
    s.key("ALT-X")
    s.key("ALT-N")
    s.key("HOME")  # a key that does something, so that the two before it have been read
    s.console.wait_for("Add Time", row=24)
    s.key("HOME")
    s.console.wait_for("HOME=Help", row=25)
    s.console.wait_quiet(0.2)
    test.assertEqual(s.console.rows()[23:], status)
    test.assertEqual(len(s.caller.output), before)


def alt_x_on_pcboard(test, s):
    test.assertEqual(s.console.row(24)[73], " ")
    s.key("ALT-N")
    s.console.wait_until(lambda c: c.row(24)[73] == "N", "N at row 24, column 74")
    test.assertTrue(s.console.cell(24, 74).blink)
    s.key("ALT-X")
    s.console.wait_until(lambda c: c.row(24)[73] == "X", "X at row 24, column 74")
    s.key("F8")
    test.assertEqual(s.door.wait(), 0, s.door.describe())
    test.assertEqual(s.drop_file.read_bytes()[8:9], b"X")


def toggles(test, s):
    before = len(s.caller.output)
    s.key("HOME")
    s.console.wait_for("Add Time", row=24)
    test.assertEqual([s.console.row(25)[c - 1] for c in (12, 24, 47)], ["N", "Y", "N"])
    for key in ("F3", "F4 (VT220)", "F7"):
        s.key(key)
    s.console.wait_until(lambda c: [c.row(25)[n - 1] for n in (12, 24, 47)] == ["Y", "N", "Y"],
                         "printer Y, page bell N, alarm Y in the key help")
    test.assertEqual(len(s.caller.output), before, "the caller received something")
    s.key("F8")
    test.assertEqual(s.door.wait(), 0, s.door.describe())
    test.assertEqual(s.drop_file.read_bytes().split(b"\r\n")[6:9], [b"Y", b"N", b"Y"])


def unnamed_keys(test, s):
    screen = s.console.rows()
    before = len(s.caller.output)
    for name in UNNAMED_KEYS:
        s.key(name)
    s.key("HOME")
    s.console.wait_for("Add Time", row=24)
    test.assertEqual(s.console.rows()[:23], screen[:23])
    test.assertEqual(len(s.caller.output), before)
    test.assertTrue(s.door.alive())


@dataclasses.dataclass
class Case:
    name: str
    drive: object  # function(test, Session)
    pcboard: bool = False
    shell: str = ""  # the shell script's body, or a path
    # The minutes left are checked: the door's clock runs at the real rate from a whole minute,
    # so that the session stays inside one clock minute.
    same_minute: bool = False


CASES = [
    Case("cursor up twice, down once, right: 5 more minutes and a level, written back",
         time_keys, same_minute=True),
    Case("F10: a chat typed from both sides, ESC, the prompt again", chat, same_minute=True),
    Case("F5: a shell that runs one command and exits", shell,
         shell="echo the shell ran > marker\necho shell output on the console\n"
               "echo written to /dev/tty > /dev/tty\n"),
    Case("F5: a shell that cannot be started", shell_that_cannot_start, shell="/nonexistent"),
    Case("F3, F4 and F7 flip printer, page bell and alarm, written back", toggles),
    Case("F9 twice", display_toggle),
    Case("F8: back to the BBS", back_to_the_bbs, same_minute=True),
    Case("ALT-X and ALT-N on a DOOR.SYS session do nothing", alt_x_on_door_sys),
    Case("ALT-N and ALT-X on a PCBoard session", alt_x_on_pcboard, pcboard=True),
    Case("keys the table does not name do nothing", unnamed_keys),
]


class SysopConsole(unittest.TestCase):
    def start(self, pcboard=False, shell="", console=True, env=None, rate=harness.PAUSE_RATE,
              term="xterm-256color", wait=True):
        """A door with the DOOR.SYS of remote_bbs (Alice, 90 minutes, security level 110) or
        Mary's PCBoard files, standing at the title's Press (ENTER)."""
        node = Node(door_sys=None if pcboard else remote_bbs.DOOR_SYS_52,
                    configuration=not pcboard, clock=harness.FakeClock(rate=rate))
        if pcboard:
            node.drop_file = pcboard_files(node.door_dir)
            node.write_config(node.drop_file)
        env = dict(env or {})
        if shell:
            env["SHELL"] = shell if shell.startswith("/") else shell_script(node.door_dir, shell)
        terminal = harness.Terminal(encoding="utf-8") if console else None
        door = node.start(console=terminal, env=env, term=term)
        self.addCleanup(door.close)
        if wait:
            door.terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
            if console:
                terminal.wait_for("HOME=Help", row=25)
        return Session(door, door.terminal, terminal, node.door_dir, node.drop_file)

    def assert_no_status_rows(self, session):
        for text in STATUS_TEXTS:
            self.assertNotIn(text, session.caller.output, "the caller received the status rows")

    def test_the_sysop_keys(self):
        for case in CASES:
            with self.subTest(case.name):
                s = self.start(pcboard=case.pcboard, shell=case.shell,
                               rate=1 if case.same_minute else harness.PAUSE_RATE)
                case.drive(self, s)
                self.assert_no_status_rows(s)
                s.door.close()

    def test_the_console_takes_its_own_terminal_type(self):
        s = self.start(term="no-such-terminal", env={"TAVOLI_CONSOLE_TERM": "xterm-256color"},
                       wait=False)
        s.console.wait_for("HOME=Help", row=25, timeout=15)

    def test_a_console_that_goes_away_leaves_the_caller_playing(self):
        s = self.start()
        s.console.close()
        s.door.console = None
        s.caller.send("\r")
        s.caller.wait_for(OPENING)
        s.caller.send("\r")
        s.caller.wait_for("Choose 1, 2, 3, H, or Q to Quit:")
        s.caller.send("q")
        s.caller.wait_for("Top Ten Scores")
        s.caller.send("\r")
        self.assertEqual(s.door.wait(), 0, s.door.describe())
        self.assertGreater(os.stat(s.drop_file).st_mtime, 1, "DOOR.SYS not written back")
        self.assert_no_status_rows(s)

    def test_a_caller_who_hangs_up_while_the_sysop_is_in_the_shell_ends_the_session(self):
        s = self.start(shell="echo $$ > shell.pid\nexec sleep 60\n")
        s.key("F5")
        s.caller.wait_for("Sysop has exited to DOS ...")
        deadline = time.monotonic() + 5
        while not (s.door_dir / "shell.pid").exists() and time.monotonic() < deadline:
            time.sleep(0.05)
        s.door.hangup()
        self.assertEqual(s.door.wait(timeout=5), 0, s.door.describe())
        self.assertGreater(os.stat(s.drop_file).st_mtime, 1, "DOOR.SYS not written back")
        shell_pid = int((s.door_dir / "shell.pid").read_text())
        with self.assertRaises(ProcessLookupError, msg="the shell was left running"):
            for _ in range(50):
                os.kill(shell_pid, 0)
                time.sleep(0.05)

    def test_without_a_usable_console_the_caller_sees_only_the_game(self):
        cases = [
            ("no TAVOLI_CONSOLE", None, ""),
            ("a console that does not exist", "/nonexistent/tty",
             "TAVOLI_CONSOLE=/nonexistent/tty is not used as the sysop's console: "
             "No such file or directory"),
            ("a console that is no terminal", "/dev/null",
             "TAVOLI_CONSOLE=/dev/null is not used as the sysop's console: "
             "it is not a terminal"),
        ]
        for name, console, message in cases:
            with self.subTest(name):
                env = {"TAVOLI_CONSOLE": console} if console else {}
                s = self.start(console=False, env=env)
                s.caller.send("\r")
                s.caller.wait_for(OPENING)
                s.door.hangup()
                self.assertEqual(s.door.wait(), 0, s.door.describe())
                self.assert_no_status_rows(s)
                self.assertEqual(s.door.stderr_text().strip(), message)


if __name__ == "__main__":
    unittest.main()
