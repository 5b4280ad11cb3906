"""The door's connection to the caller as a BBS sees it: a "/FD" session on the BBS's pty is
raw while the door runs and cooked again when SIGHUP has ended it. (Every other way the caller
leaves is in test_remote_hangups.py.)"""

import os
import signal
import sys
import termios
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import remote_bbs  # noqa: E402
from remote_bbs import Node  # noqa: E402


def cooked_modes(terminal):
    # On Linux the master reports the modes of its slave.
    return termios.tcgetattr(terminal.fileno())


class KitSmokeTest(unittest.TestCase):
    def test_session_is_raw_on_the_pty_and_cooked_again_afterwards(self):
        node = Node()
        with node.start() as door:
            terminal = door.terminal
            terminal.wait_for_output(b"\x1b[6n", timeout=10)
            terminal.wait_for("Press (ENTER)", timeout=15)
            lflag = cooked_modes(terminal)[3]
            self.assertFalse(lflag & (termios.ICANON | termios.ECHO | termios.ISIG))
            before = len(terminal.output)
            terminal.send("\r")  # ENTER reaches the door as a carriage return, and it goes on
            terminal.wait_until(lambda t: len(t.output) > before,
                                "the door to go on after ENTER")
            remote_bbs.ends_within(self, door, lambda: door.signal(signal.SIGHUP), "SIGHUP")
            self.assertTrue(node.was_written_back(), "DOOR.SYS not written back")
            lflag = cooked_modes(terminal)[3]
            self.assertTrue(lflag & termios.ICANON and lflag & termios.ECHO)


if __name__ == "__main__":
    unittest.main()
