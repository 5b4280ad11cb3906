"""Three kinds of caller terminal, each answering the cursor-position request truthfully from
where its own cursor is: a UTF-8 one, an 8-bit one that shows every byte 128-255 as a code page
437 glyph (as SyncTERM does), and an 8-bit one that takes bytes 128-159 as C1 controls (xterm in
8-bit mode with a code page 437 font): 0x9A (DECID) makes it send its device attributes, 0x9B
is CSI, 0x90, 0x98, 0x9D, 0x9E and 0x9F open a control string that swallows everything up to
its terminator, and the other C1 bytes do nothing visible. The door speaks UTF-8 to the first
only; the C1 terminal sees the screens a SyncTERM caller sees.

Then the reports that such terminals send unasked (device attributes, cursor positions, focus
in and out) arrive at every kind of prompt: the menu, a question, a page of a screen file and
sysop chat. None of them is taken for a key.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from remote_bbs import MENU, PRESS_ENTER, QUESTION, Node, to_menu  # noqa: E402

INVALID = "is an Invalid selection!"
DEVICE_ATTRIBUTES = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"
REPORTS = DEVICE_ATTRIBUTES + "\x1b[12;40R" + "\x1b[I" + "\x1b[O" + "\x1b[>41;330;0c"
STRING_OPENERS = (0x90, 0x98, 0x9D, 0x9E, 0x9F)


class C1Terminal(harness.Terminal):
    """An 8-bit terminal that takes bytes 128-159 as C1 controls; 160-255 are glyphs of its
    code page 437 font."""

    def __init__(self):
        super().__init__(encoding="cp437")
        self.identity_requests = 0
        self._in_string = False
        self._after_escape = False

    def _receive(self, chunk):
        self._output += chunk
        text = []
        for byte in chunk:
            if self._in_string:
                # Ended by ST (0x9C or ESC \) or, for OSC, BEL.
                if byte in (0x9C, 0x07) or (self._after_escape and byte == 0x5C):
                    self._in_string = False
                self._after_escape = byte == 0x1B
                continue
            if 0x80 <= byte <= 0x9F:
                if byte == 0x9A:
                    self.identity_requests += 1
                    self.send(DEVICE_ATTRIBUTES)
                elif byte == 0x9B:
                    text.append("\x1b[")
                elif byte in STRING_OPENERS:
                    self._in_string = True
                    self._after_escape = False
                continue
            text.append(bytes([byte]).decode("cp437"))
        self._stream.feed("".join(text))


def menu_screen(test, terminal):
    """Plays to the menu; the menu screen and the terminal line of TAVOLI.LOG."""
    node = Node()
    with node.start(terminal=terminal) as door:
        to_menu(terminal)
        terminal.wait_quiet(0.3)
        screen = terminal.rows()
        test.assertNotIn(INVALID, terminal.text())
        door.hangup()
        test.assertEqual(door.wait(), 0)
    log = (node.door_dir / "TAVOLI.LOG").read_text("cp437")
    return screen, [line.split(": ", 1)[1] for line in log.splitlines() if " terminal: " in line]


class TerminalKinds(unittest.TestCase):
    def test_only_a_utf8_terminal_is_sent_utf8(self):
        glyphs = harness.Terminal(encoding="cp437")
        glyph_screen, glyph_log = menu_screen(self, glyphs)
        self.assertEqual(glyph_log, ["ANSI, code page 437"])

        utf8 = harness.Terminal(encoding="utf-8")
        utf8_screen, utf8_log = menu_screen(self, utf8)
        self.assertEqual(utf8_log, ["ANSI, UTF-8"])
        self.assertEqual(utf8_screen, glyph_screen)

        c1 = C1Terminal()
        c1_screen, c1_log = menu_screen(self, c1)
        self.assertEqual(c1_log, ["ANSI, code page 437"])
        self.assertEqual(c1_screen, glyph_screen, "the C1 terminal sees what SyncTERM shows")
        self.assertEqual(c1.identity_requests, 0)
        self.assertFalse(any(0x80 <= byte <= 0x9F for byte in c1.output), "no C1 byte sent")
        for terminal in (glyphs, utf8, c1):
            self.assertEqual(terminal.cursor_requests, 2, "the ANSI probe and the character set")

    def test_reports_sent_unasked_are_no_keys(self):
        lines = ["Line %d of a long help screen" % n for n in range(1, 31)]
        node = Node(extra={"H.DAT": "\r\n".join(lines) + "\r\n"}, clock=harness.FakeClock(rate=1))
        console = harness.Terminal(encoding="utf-8")
        with node.start(console=console, term="xterm-256color") as door:
            caller = door.terminal
            to_menu(caller)
            caller.send(REPORTS)
            caller.wait_quiet(0.3)
            self.assertNotIn(INVALID, caller.text(), "at the menu")

            caller.send("H")
            caller.wait_for("Press (ENTER) to Continue or (E) to Exit", row=23)
            caller.send(REPORTS)
            caller.wait_quiet(0.3)
            self.assertTrue(caller.row(1).startswith("Line 1 of"), "the page stays")
            caller.send("\r")
            caller.wait_for("Line 22 of a long help screen", row=1)
            caller.wait_for(PRESS_ENTER, row=23)
            caller.send("\r")
            caller.wait_for(MENU, row=19)

            caller.send("1")
            caller.wait_for(QUESTION, row=17)
            caller.wait_quiet(0.3)
            question = caller.rows()
            caller.send(REPORTS)
            caller.wait_quiet(0.3)
            self.assertEqual(caller.rows(), question, "the question waits for its answer")

            console.send(harness.XTERM_KEYS["F10"])
            caller.wait_for("Sysop CHAT active at ", row=1)
            caller.send(REPORTS + "hello" + REPORTS + "\r")
            console.wait_for("hello")
            caller.wait_quiet(0.3)
            for screen in (caller, console):
                self.assertNotIn("[", screen.text(), "nothing of the reports in chat")
                self.assertNotIn("64;", screen.text())
            door.hangup()
            self.assertEqual(door.wait(), 0)


if __name__ == "__main__":
    unittest.main()
