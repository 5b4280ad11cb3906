"""The door's connection to the caller as a BBS sees it: a "/FD" session on the BBS's pty (left
in cooked mode) or socket, and every way the caller can go away: hanging up, SIGHUP, SIGTERM."""

import os
import signal
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

DOOR_SYS = [
    "COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "N", "ALICE CALLER", "Springfield",
    "555-1234", "555-9876", "SECRET", "50", "3", "01/02/24", "3600", "60", "GR", "24", "N", "1",
    "1", "12/31/99", "17", "Z", "0", "0", "0", "1000", "01/01/70", "", "", "Sysop", "", "23:00",
    "Y", "Y", "N", "7", "0", "01/01/24", "10:00", "09:00", "50", "0", "0", "0", "", "0", "0",
]
# BBS shutdown allows five seconds between signals; the door should be gone long before.
PROMPT_END = 5.0


def door_with_caller():
    """A door directory with a node directory holding the caller's DOOR.SYS, dated in the past
    so that the write-back shows."""
    door_dir = harness.make_door_dir()
    node = door_dir / "node1"
    node.mkdir()
    drop_file = node / "DOOR.SYS"
    harness.write_lines(drop_file, DOOR_SYS, line_end="\n")
    os.utime(drop_file, (1, 1))
    config = door_dir / "TAVOLI.CFG"
    harness.write_lines(config, [str(drop_file), "Test BBS", "Sy", "Op"])
    return door_dir, config, drop_file


def cooked_modes(terminal):
    # On Linux the master reports the modes of its slave.
    return termios.tcgetattr(terminal.fileno())


class KitSmokeTest(unittest.TestCase):
    def start(self, transport="pty"):
        door_dir, config, self.drop_file = door_with_caller()
        door = harness.run([config, "/FD"], door_dir, stdio=transport)
        self.addCleanup(door.close)
        terminal = door.terminal
        terminal.wait_for_output(b"\x1b[6n", timeout=10)
        terminal.wait_for("Press (ENTER)", timeout=15)
        return door, terminal

    def ends_promptly(self, door, what):
        started = time.monotonic()
        code = door.wait(timeout=10)
        elapsed = time.monotonic() - started
        print("%s: door ended after %.2f s with exit code %d" % (what, elapsed, code))
        self.assertEqual(code, 0, door.describe())
        self.assertLess(elapsed, PROMPT_END, what)
        self.assertGreater(os.stat(self.drop_file).st_mtime, 1, "DOOR.SYS not written back")

    def test_session_is_raw_on_the_pty_and_cooked_again_afterwards(self):
        door, terminal = self.start()
        lflag = cooked_modes(terminal)[3]
        self.assertFalse(lflag & (termios.ICANON | termios.ECHO | termios.ISIG))
        before = len(terminal.output)
        terminal.send("\r")  # ENTER reaches the door as a carriage return, and it goes on
        terminal.wait_until(lambda t: len(t.output) > before, "the door to go on after ENTER")
        door.signal(signal.SIGHUP)
        self.ends_promptly(door, "SIGHUP")
        lflag = cooked_modes(terminal)[3]
        self.assertTrue(lflag & termios.ICANON and lflag & termios.ECHO)

    def test_every_way_the_caller_leaves_ends_the_door_and_writes_the_drop_file(self):
        ways = [
            ("caller hangs up (pty)", "pty", lambda door: door.hangup()),
            ("caller hangs up (socket)", "socket", lambda door: door.hangup()),
            ("SIGHUP", "pty", lambda door: door.signal(signal.SIGHUP)),
            ("SIGTERM", "pty", lambda door: door.signal(signal.SIGTERM)),
        ]
        for what, transport, leave in ways:
            with self.subTest(what):
                door, _ = self.start(transport)
                leave(door)
                self.ends_promptly(door, what)


if __name__ == "__main__":
    unittest.main()
