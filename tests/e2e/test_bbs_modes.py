"""The door in the mode each board offers first, over real ptys and TCP sockets on 127.0.0.1.

- "/FD" with a DOOR.SYS that tells of a logon at the BBS's console (COM0:): the caller is on
  standard input and output all the same; without "/FD" it is a local session.
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from remote_bbs import DOOR_SYS_52, Node, to_menu  # noqa: E402


def session_log(node):
    path = node.door_dir / "TAVOLI.LOG"
    return path.read_text("cp437").splitlines() if path.exists() else []


def start_line(node):
    return [line for line in session_log(node) if " start: " in line][0]


class LocalLogon(unittest.TestCase):
    def test_fd_puts_the_caller_on_standard_input_and_output(self):
        lines = list(DOOR_SYS_52)
        lines[0] = "COM0:"
        node = Node(door_sys=lines)
        with node.start() as door:
            to_menu(door.terminal)
            door.hangup()
            self.assertEqual(door.wait(), 0, door.describe())
        self.assertEqual(node.written_back()[0], "COM0:", "line 1 goes back as the BBS wrote it")
        self.assertRegex(start_line(node), re.escape("; connection standard input and output, "
                                                     "the terminal ") + r"/dev/pts/\d+ "
                         + re.escape("(/FD, although the drop file tells of a local logon)") + "$")

    def test_without_fd_com0_is_a_local_session(self):
        lines = list(DOOR_SYS_52)
        lines[0] = "COM0:"
        node = Node(door_sys=lines)
        terminal = harness.Terminal(encoding="utf-8")
        with node.start(args=(), terminal=terminal, term="xterm-256color") as door:
            terminal.wait_for("Press (ENTER) to Continue", timeout=15)
            self.assertEqual(terminal.cursor_requests, 0, "no caller to ask")
            door.hangup()
            self.assertEqual(door.wait(), 0, door.describe())
        self.assertTrue(start_line(node).endswith("; connection local"), start_line(node))


if __name__ == "__main__":
    unittest.main()
