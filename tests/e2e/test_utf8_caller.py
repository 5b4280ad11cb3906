"""A caller whose terminal speaks UTF-8, read by pyte decoding UTF-8, against the code page 437
caller of the same session: the door asks the terminal after the ANSI probe, translates every
screen, and both callers see the same glyphs (frames, logos, the blue fill of the question box).
The command line's /CP437 and /UTF8 decide without asking.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from remote_bbs import MENU, PRESS_ENTER, QUESTION, Node  # noqa: E402

TITLE = "Tavolian Trivia v1.9 - Compiled 02/07/94"
# Control codes as pictures: the smiley (1), the house (127) and the double frame.
PICTURES = b"\x1b[2J\x01 \x7f \xc9\xcd\xbb\r\n"


def to_opening_screen(terminal):
    terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
    terminal.send("\r")


def screens_of_a_session(test, encoding, args=("/FD",)):
    """The opening screen, the introduction, the menu and the first question as the caller
    sees them; the terminal for further looks."""
    node = Node()
    terminal = harness.Terminal(encoding=encoding)
    screens = []
    with node.start(args=args, terminal=terminal) as door:
        terminal.wait_for(TITLE, timeout=15)
        terminal.wait_for(PRESS_ENTER, row=23)
        screens.append(terminal.rows())
        terminal.send("\r")
        terminal.wait_for("The Realm of Tavolia presents")
        terminal.wait_for(PRESS_ENTER, row=23)
        screens.append(terminal.rows())
        terminal.send("\r")
        terminal.wait_for(MENU, row=19)
        screens.append(terminal.rows())
        terminal.send("1")
        terminal.wait_for(QUESTION, row=17)
        terminal.wait_quiet(0.2)
        screens.append(terminal.rows())
        for column in (5, 20, 72):
            test.assertEqual(terminal.attribute(9, column) >> 4 & 7, 1,
                             "the question box is blue behind the question, column %d\n%s"
                             % (column, terminal.dump()))
        door.hangup()
        test.assertEqual(door.wait(), 0)
    return screens, terminal


class Utf8Caller(unittest.TestCase):
    def test_a_utf8_caller_sees_what_a_cp437_caller_sees(self):
        cp437_screens, cp437 = screens_of_a_session(self, "cp437")
        utf8_screens, utf8 = screens_of_a_session(self, "utf-8")
        self.assertEqual(cp437.cursor_requests, 2, "the ANSI probe and the character set")
        self.assertEqual(utf8.cursor_requests, 2)
        for number, (want, got) in enumerate(zip(cp437_screens, utf8_screens), start=1):
            self.assertEqual(got, want, "screen %d\n%s" % (number, "\n".join(got)))
        self.assertIn("═", "".join(utf8_screens[1]), "frames drawn in box characters")
        utf8.output.decode("utf-8")  # every byte the UTF-8 caller got is well-formed
        # The question of the character set was cleared again: row 1 is the door's own.
        self.assertNotIn("─", utf8_screens[0][0])
        self.assertNotIn("Γ", cp437_screens[0][0])

    def test_control_codes_arrive_as_pictures(self):
        node = Node(extra={"OPEN.DAT": PICTURES})
        terminal = harness.Terminal(encoding="utf-8")
        with node.start(terminal=terminal) as door:
            to_opening_screen(terminal)
            terminal.wait_for("☺ ⌂ ╔═╗")
            door.hangup()
            door.wait()

    def test_the_command_line_forces_the_character_set(self):
        cases = (("/CP437", "utf-8", b"\xc9\xcd"), ("/utf8", "cp437", "╔═".encode()))
        for args, encoding, raw in cases:
            with self.subTest(args):
                node = Node(extra={"OPEN.DAT": PICTURES})
                terminal = harness.Terminal(encoding=encoding)
                with node.start(args=("/FD", args), terminal=terminal) as door:
                    to_opening_screen(terminal)
                    terminal.wait_for_output(raw)
                    self.assertEqual(terminal.cursor_requests, 1, "nothing asked")
                    door.hangup()
                    door.wait()


if __name__ == "__main__":
    unittest.main()
