"""The local screen costs the caller nothing and changes nothing for them: a session run with the
sysop's console and the same session without one send the caller the same bytes, and after a
screen file far larger than the screen the console shows what the caller's terminal shows.

OPEN.DAT is replaced by a generated block of about 300 KiB that moves the cursor (so it goes out
as one block): coloured boxes at cursor positions on rows 1-22, erased line ends, clears of the
whole screen along the way, a saved and restored cursor position, and a last picture after the
last clear.
"""

import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import MENU, PRESS_ENTER, Node  # noqa: E402

COLOURS = [b"\x1b[0;1;33;40m", b"\x1b[0;34;47m", b"\x1b[0;1;36;44m", b"\x1b[0;32;40m",
           b"\x1b[0;1;37;41m", b"\x1b[0;35;40m"]
GLYPHS = b"\xb0\xb1\xb2\xdb\xc9\xcd\xbb\xba"


def big_block(seed=1994):
    rng = random.Random(seed)
    lines = []
    size = 0
    while size < 300 * 1024:
        if rng.random() < 0.002:
            line = b"\x1b[0m\x1b[2J"
        elif rng.random() < 0.01:
            line = b"\x1b[s\x1b[%d;%dH\x1b[0;31;40mmark\x1b[u" % (rng.randint(1, 22),
                                                                     rng.randint(1, 70))
        else:
            row, column = rng.randint(1, 22), rng.randint(1, 60)
            cells = b"".join(rng.choice(COLOURS) + bytes(rng.choice(GLYPHS) for _ in range(4))
                             for _ in range(rng.randint(1, 4)))
            line = b"\x1b[%d;%dH" % (row, column) + cells
            if rng.random() < 0.1:
                line += b"\x1b[0;37;40m\x1b[K"
        lines.append(line)
        size += len(line) + 2
    lines.append(b"\x1b[0m\x1b[2J\x1b[B\x1b[80D")
    for row in range(1, 23, 3):
        lines.append(b"\x1b[%d;5H" % row + COLOURS[row % len(COLOURS)] + b"Tavolia row %d" % row
                     + b"\x1b[0m")
    return b"\r\n".join(lines) + b"\r\n"


class ConsoleOutput(unittest.TestCase):
    def session(self, console):
        """The door at the title's Press (ENTER), with or without the sysop's console."""
        node = Node(extra={"OPEN.DAT": big_block()})
        terminal = harness.Terminal(encoding="utf-8") if console else None
        door = node.start(console=terminal, env={"TAVOLI_CONSOLE_TERM": "xterm-256color"})
        self.addCleanup(door.close)
        door.terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
        return door, terminal

    def drive(self, door):
        """Through the block, a few keys and a backspace at its prompt, the help screens and
        back to the menu: everything the caller received."""
        caller = door.terminal
        caller.send("\r")
        caller.wait_for("Tavolia row 22", timeout=15)
        caller.wait_for(PRESS_ENTER, row=23)
        caller.send("ab\b\b\b")
        caller.wait_quiet(0.2)
        caller.send("\r")
        caller.wait_for(MENU, row=19)
        caller.send("H")
        caller.wait_for(PRESS_ENTER, row=23, timeout=15)
        caller.send("\r")
        caller.wait_for(MENU, row=19)
        caller.wait_quiet(0.2)
        return caller.output

    def test_the_caller_gets_the_same_bytes_with_and_without_a_console(self):
        door, _ = self.session(console=False)
        without = self.drive(door)
        door.close()
        door, console = self.session(console=True)
        console.wait_for("HOME=Help", row=25)
        with_console = self.drive(door)
        self.assertIn(b"Tavolia row 22", without)
        self.assertEqual(with_console, without, "what the caller received differs")

    def test_after_a_large_block_the_console_shows_what_the_caller_sees(self):
        door, console = self.session(console=True)
        caller = door.terminal
        caller.send("\r")
        caller.wait_for(PRESS_ENTER, row=23, timeout=15)
        console.wait_for("Tavolia row 22", timeout=15)
        console.wait_quiet(0.3)
        caller.wait_quiet(0.3)
        self.assertEqual(console.rows()[:22], caller.rows()[:22], door.describe())
        for row in range(1, 23):
            for column in range(1, 81):
                self.assertEqual(console.attribute(row, column), caller.attribute(row, column),
                                 "colour at row %d column %d\n%s"
                                 % (row, column, door.describe()))


if __name__ == "__main__":
    unittest.main()
