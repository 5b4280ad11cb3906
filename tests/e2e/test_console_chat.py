"""What the console shows in sysop chat, key by key, is what curses draws for the same screen.

The console draws a change of a few cells (a typed key, a backspace, a carried word, the status
row's minutes) by itself, with the bytes curses would send, and curses draws the rest. Each case
chats on a console of one kind, the caller's and the sysop's keys one at a time, each drawn
before the next: typed text, backspaces, words carried at the right edge, line ends down to the
bottom of the chat window and past it, and the sysop's time keys, which change the status rows;
then the sysop's ESC ends the chat and the opening screen comes back, and so after a second,
short chat. Along the way the console's screen (every cell's character, colours, bold, reverse
and blink, and the cursor) is compared with the screen that curses draws from scratch when the
terminal changes its size. Colours that pyte leaves at "default" count as curses' plain white
on black.

The kinds: xterm-256color (16 colours), xterm (8 colours with bold), xterm-mono (no colours:
bold and reverse), and xterm-256color in an ISO-8859-1 locale (glyphs that the locale cannot
write stand in as ASCII; the locale is built for the test with localedef).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from remote_bbs import Node  # noqa: E402

PRESS_ENTER = "Press (ENTER) to Continue"
F10 = harness.XTERM_KEYS["F10"]
UP = harness.XTERM_KEYS["UP"]
DOWN = harness.XTERM_KEYS["DOWN"]
LATIN1 = "en_US.ISO-8859-1"
# The opening screen: a box and shades, which an ISO-8859-1 locale cannot write.
OPENING = b"\x1b[2J\x1b[5;10H\x1b[1;33;44m\xc9\xcd\xcd\xbb \xb0\xb1\xb2\xdb Tavolia\x1b[0m\r\n"


def latin1_locale():
    """A directory holding the ISO-8859-1 locale (for LOCPATH), or None when it cannot be
    built here."""
    if shutil.which("localedef") is None:
        return None
    directory = tempfile.mkdtemp(prefix="tavoli-locale-")
    harness._made_dirs.append(directory)
    built = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                            os.path.join(directory, LATIN1)], capture_output=True)
    return directory if built.returncode == 0 else None


class ConsoleChat(unittest.TestCase):
    def start(self, term, encoding="utf-8", env=None):
        """The door at the opening screen, the chat begun with F10 on the console."""
        node = Node(clock=harness.FakeClock(rate=1), extra={"OPEN.DAT": OPENING})
        self.console = harness.Terminal(encoding=encoding)
        self.door = node.start(console=self.console, term="xterm-256color",
                               env=dict(env or {}, TAVOLI_CONSOLE_TERM=term))
        self.addCleanup(self.door.close)
        self.caller = self.door.terminal
        self.caller.wait_for(PRESS_ENTER, row=23, timeout=15)
        self.console.wait_for("HOME=Help", row=25)
        self.caller.send("\r")
        self.console.wait_for("Tavolia", row=5)
        self.opening = self.console.row(5)
        self.console.send(F10)
        self.console.wait_for("Sysop CHAT active at ", row=1)
        self.console.wait_quiet(0.2)

    def drawn(self, terminal, text):
        """Each key is drawn before the next is typed."""
        for key in text:
            terminal.send(key)
            self.console.wait_quiet(0.02)

    def screen(self):
        def colour(name, plain):
            return plain if name == "default" else name

        cells = [[(cell.data, colour(cell.fg, "white"), colour(cell.bg, "black"), cell.bold,
                   cell.reverse, cell.blink, cell.underscore)
                  for cell in (self.console.cell(row, column) for column in range(1, 81))]
                 for row in range(1, 26)]
        return cells, self.console.cursor

    def assert_as_curses_draws(self, what):
        """The console's screen is the one curses draws from scratch (the door redraws all
        of it when the terminal's size changes); the size is then put back."""
        self.console.wait_quiet(0.2)
        shown = self.screen()
        self.console.resize(81, 25)
        self.console.wait_quiet(0.2)
        redrawn = self.screen()
        self.console.resize(80, 25)
        self.console.wait_quiet(0.2)
        differences = [(row + 1, column + 1, shown[0][row][column], redrawn[0][row][column])
                       for row in range(25) for column in range(80)
                       if shown[0][row][column] != redrawn[0][row][column]]
        self.assertEqual(differences[:5], [], "%s (row, column, shown, redrawn)\n%s"
                         % (what, self.console.dump()))
        self.assertEqual(shown[1], redrawn[1], "%s: the cursor" % what)

    def chat(self):
        self.drawn(self.caller, "Hello sysop")
        self.drawn(self.console, " hi")
        self.drawn(self.caller, "\b\b\bthere")
        self.assert_as_curses_draws("typed keys and backspaces")
        # A word typed up to the right edge goes whole to the next row, and a short one.
        self.drawn(self.caller, " " + "y" * 65 + " carried")
        self.assertEqual(self.console.row(4), "y" * 65 + " carried")
        self.drawn(self.console, UP)
        self.assert_as_curses_draws("carried words and a status change")
        for line in range(22):
            self.caller.send("line %d\r" % line)
            self.console.wait_quiet(0.03)
        self.drawn(self.console, DOWN + DOWN)
        self.drawn(self.caller, "end")
        self.assertIn("end", self.console.row(23))
        self.assert_as_curses_draws("line ends past the bottom of the chat window")
        self.end_chat()
        self.assert_as_curses_draws("the opening screen back after the chat")
        self.console.send(F10)
        self.console.wait_for("Sysop CHAT active at ", row=1)
        self.drawn(self.caller, "bye")
        self.end_chat()
        self.assert_as_curses_draws("the opening screen back after a short chat")

    def end_chat(self):
        """The sysop's ESC, the caller's ENTER, and the screen from before the chat is back."""
        self.console.send("\x1b")
        self.console.wait_for("Sysop CHAT ended at ")
        self.caller.wait_for(PRESS_ENTER)
        self.caller.send("\r")
        self.console.wait_for("Tavolia", row=5)

    def test_sixteen_colours(self):
        self.start("xterm-256color")
        self.assertIn("\u2554\u2550\u2550\u2557 \u2591\u2592\u2593\u2588 Tavolia", self.opening)
        self.chat()

    def test_eight_colours(self):
        self.start("xterm")
        self.chat()

    def test_monochrome(self):
        self.start("xterm-mono")
        self.chat()

    def test_ascii_stand_ins(self):
        locales = latin1_locale()
        if locales is None:
            self.skipTest("no ISO-8859-1 locale can be built here")
        self.start("xterm-256color", encoding="latin-1",
                   env={"LOCPATH": locales, "LC_ALL": LATIN1})
        self.assertIn("+--+ #### Tavolia", self.opening)
        self.chat()


if __name__ == "__main__":
    unittest.main()
