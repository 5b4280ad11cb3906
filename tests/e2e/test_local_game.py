"""A whole local session on the shipped game data, played in a real terminal emulator.

The sysop runs `tavoli LOCAL` in an 80x25 terminal, plays set 1 through with the file's own
correct letters, gets one wrong in set 2 and leaves it with Q, reads the help screens, tries an
invalid key, quits, reads the top ten and the farewell line. Then the score file and both
bulletins are compared byte for byte (the date line aside) with what they must hold.
"""

import os
import pathlib
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

DATA = pathlib.Path(os.environ.get("TAVOLI_DATA", "data"))


def records(name):
    lines = (DATA / name).read_bytes().decode("cp437").split("\r\n")[:-1]
    return [lines[i:i + 8] for i in range(0, len(lines), 8)]


def visible(markup):
    """A question-file line as the caller sees it: the colour-code characters removed."""
    return re.sub(r"[*%]*([@^|{}~`])(.*?)\1", r"\2", markup)


def expected_files(entries):
    """The score file and both bulletins for places (score, name), without the date line."""
    title = "TAVOLIAN TRIVIA Top Ten Scores"
    plain = [" " * ((80 - len(title)) // 2) + title, None, "=" * 79]
    ansi = ["\x1b[1;37;40m\x1b[%dC%s" % ((80 - len(title)) // 2, title), None,
            "\x1b[1;33;40m" + bytes([205]).decode("cp437") * 79]
    score_file = ["TAVOLI.BLT"]
    for place, (score, name) in enumerate(entries, start=1):
        p = " %d. %s" % (place, name)
        start = 11 if place < 10 else 10
        plain.append((" " * (start - 1) + p).ljust(56) + "%10d" % score)
        colour = "\x1b[1;31;40m" if place == 1 else "\x1b[1;36;40m"
        k = (49 if place < 10 else 50) - len(p)
        ansi.append("%s\x1b[%dC%s%s\x1b[%dC%10d" % (colour, start, p, colour, k, score))
        score_file.append(" %d ,%s" % (score, name))
    plain.append("=" * 79)
    ansi.append(ansi[2])
    return score_file, plain, ansi


class LocalGame(unittest.TestCase):
    def test_a_whole_session(self):
        door_dir = harness.make_door_dir()
        with harness.run(["LOCAL"], door_dir, stdio="local", clock=harness.FakeClock()) as door:
            screen = door.terminal
            self.assertEqual(screen.wait_for("Tavolian Trivia v1.9 - Compiled 02/07/94")[0], 2)
            screen.wait_for("Press (ENTER) to Continue", row=23)
            self.assertIn("(LOCAL) SysOp", screen.row(24))
            self.assertIn("TAVOLIAN TRIVIA 1.9", screen.row(24))
            screen.send("\r")
            screen.wait_for("The Realm of Tavolia presents")
            screen.send("\r")
            self.assertEqual(screen.wait_for("Choose 1, 2, 3, H, or Q to Quit:"), (19, 3))

            set_one = records("QUEST1.DAT")
            screen.send("1")
            for question in set_one:
                screen.wait_for(visible(question[0]), row=9)
                screen.wait_for("Choose A, B, C, D, or (Q)uit:", row=17)
                self.assertEqual(screen.row(12).strip(), visible(question[1]))
                screen.send(question[5].lower())
                screen.wait_for(visible(question[6]).strip(), row=17)
            screen.wait_for("Choose 1, 2, 3, H, or Q to Quit:", timeout=15)

            set_two = records("QUEST2.DAT")
            screen.send("2")
            first = set_two[0]
            screen.wait_for(visible(first[0]), row=9)
            wrong = next(letter for letter in "ABCD" if letter != first[5])
            screen.send(wrong)
            screen.wait_for(visible(first[7]).strip(), row=17)
            screen.wait_for(visible(set_two[1][0]), row=9)
            screen.send("q")
            screen.wait_for("Choose 1, 2, 3, H, or Q to Quit:")

            screen.send("h")
            screen.wait_for("The Book of Rules")
            screen.wait_for("Press (ENTER) to Continue", row=23)
            screen.send("\r")
            screen.wait_for("Choose 1, 2, 3, H, or Q to Quit:")

            screen.send("x")
            self.assertEqual(screen.wait_for("is an Invalid selection!"), (19, 36))
            screen.wait_until(lambda t: "Invalid" not in t.row(19), "the message cleared")

            screen.send("Q")
            screen.wait_for("TAVOLIAN TRIVIA Top Ten Scores", timeout=15)
            self.assertIn(" 1. Sysop", screen.row(4))
            self.assertTrue(screen.row(4).endswith(" %d" % len(set_one)))
            screen.wait_for("Press (ENTER) to Continue", row=23)
            screen.send("\r")
            screen.wait_for("Returning you to Local ....", row=1)
            self.assertEqual(door.wait(timeout=20), 0)

        score_file, plain, ansi = expected_files(
            [(len(set_one), "Sysop")] + [(0, "NO NAME")] * 9)
        date = re.compile(r" {22}Last updated on \d\d-\d\d-\d{4} at \d\d:\d\d")

        def lines_of(name):
            data = (door_dir / name).read_bytes()
            self.assertTrue(data.endswith(b"\r\n"), name)
            return data.decode("cp437").split("\r\n")[:-1]

        self.assertEqual(lines_of("TAVOLI.BUL"), score_file)
        got_plain = lines_of("TAVOLI.BLT")
        self.assertRegex(got_plain[1], date)
        self.assertEqual(got_plain[:1] + got_plain[2:], plain[:1] + plain[2:])
        got_ansi = lines_of("TAVOLIG.BLT")
        self.assertRegex(got_ansi[1], r"^\x1b\[1;32;40m\x1b\[22CLast updated on ")
        self.assertEqual(got_ansi[:1] + got_ansi[2:], ansi[:1] + ansi[2:])


if __name__ == "__main__":
    unittest.main()
