"""Damaged and missing game files in a local session: a clear answer and nothing lost.

A missing screen file is reported and the game goes on. A missing or truncated question file
and a damaged score file end the door with the ERROR! screen, one line in VELKOR.ERR (and a
second naming the question where a question file ends inside one), exit code 0 and the score
file as it was. A terminal smaller than 80x25 is told so.
"""

import os
import pathlib
import re
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402

DAMAGED_SCORES = b"TAVOLI.BLT\r\n 5 ,Someone\r\n"


def log_line(number, checkpoint):
    return re.compile(r"^Velkor: ERROR #  %d  in Line %d  ON \d\d-\d\d-\d{4} AT \d\d:\d\d:\d\d$"
                      % (number, checkpoint))


def run_local(door_dir, **options):
    """A LOCAL session on the fake clock: the door's pauses five times as fast."""
    return harness.run(["LOCAL"], door_dir, stdio="local", clock=harness.FakeClock(), **options)


class LocalFaults(unittest.TestCase):
    def test_faults_end_with_one_log_line_and_keep_the_score_file(self):
        truncated = pathlib.Path(harness.DATA) / "QUEST1.DAT"
        one_and_a_half = b"\r\n".join(truncated.read_bytes().split(b"\r\n")[:12]) + b"\r\n"
        cut_place = ("QUEST1.DAT ends inside question 2, after its line 4 (line 12 of the file); "
                     "a question has 8 lines")
        cases = [
            ("missing question file", {"QUEST1.DAT": None}, "1", None, 53, 0, None),
            ("question file ending inside a record", {"QUEST1.DAT": one_and_a_half}, "1", "A",
             62, 0, cut_place),
            ("score file with fewer than 11 lines", {"TAVOLI.BUL": DAMAGED_SCORES}, "q", None,
             62, 0, None),
        ]
        for name, files, choice, answer, number, checkpoint, place in cases:
            with self.subTest(name):
                door_dir = harness.make_door_dir()
                for file_name, contents in files.items():
                    path = door_dir / file_name
                    if contents is None:
                        path.unlink()
                    else:
                        path.write_bytes(contents)
                if "TAVOLI.BUL" not in files:
                    (door_dir / "TAVOLI.BUL").write_bytes(DAMAGED_SCORES + b"\r\n" * 9)
                scores_before = (door_dir / "TAVOLI.BUL").read_bytes()
                with run_local(door_dir) as door:
                    screen = door.terminal
                    remote_bbs.to_menu(screen)
                    screen.send(choice)
                    if answer:
                        screen.wait_for("Choose A, B, C, D, or (Q)uit:", row=17)
                        screen.send(answer)
                    screen.wait_for("Aborting.......", timeout=15)
                    self.assertIn("#", screen.text())
                    self.assertEqual(door.wait(timeout=10), 4, "the run-time fault's code")
                lines = (door_dir / "VELKOR.ERR").read_bytes().decode("cp437").split("\r\n")
                self.assertEqual(lines[-1], "", "the log ends with CR LF")
                self.assertRegex(lines[0], log_line(number, checkpoint))
                self.assertEqual(lines[1:-1], ["Velkor: " + place] if place else [])
                if place:
                    session_log = (door_dir / "TAVOLI.LOG").read_text("cp437")
                    self.assertIn("error: fault 62 Input Past End at place 0: " + place,
                                  session_log)
                self.assertEqual((door_dir / "TAVOLI.BUL").read_bytes(), scores_before)

    def test_a_missing_screen_file_is_reported_and_the_game_goes_on(self):
        door_dir = harness.make_door_dir()
        (door_dir / "MENU.DAT").unlink()
        with run_local(door_dir) as door:
            screen = door.terminal
            screen.wait_for("Press (ENTER) to Continue", row=23)
            screen.send("\r")
            screen.wait_for("Press (ENTER) to Continue", row=23, timeout=15)
            screen.send("\r")
            screen.wait_for("File not found!")
            screen.wait_for("Choose 1, 2, 3, H, or Q to Quit:", row=19, timeout=15)
            screen.send("q")
            screen.wait_for("Top Ten Scores", timeout=15)
            screen.send("\r")
            self.assertEqual(door.wait(timeout=15), 0)
        self.assertFalse((door_dir / "VELKOR.ERR").exists())

    def test_a_score_file_shorter_than_ten_bytes_is_replaced(self):
        door_dir = harness.make_door_dir({"TAVOLI.BUL": b"junk\r\n"})
        with run_local(door_dir) as door:
            screen = door.terminal
            remote_bbs.to_menu(screen)
            screen.send("q")
            screen.wait_for(" 1. NO NAME", timeout=15)
            screen.send("\r")
            self.assertEqual(door.wait(timeout=15), 0)
        lines = (door_dir / "TAVOLI.BUL").read_bytes().split(b"\r\n")
        self.assertEqual(lines[0], b"TAVOLI.BLT")
        self.assertEqual(lines[1:11], [b" 0 ,NO NAME"] * 10)

    def test_sigterm_ends_a_local_session_at_once(self):
        door_dir = harness.make_door_dir()
        with run_local(door_dir) as door:
            door.terminal.wait_for("Press (ENTER) to Continue", row=23)
            door.signal(signal.SIGTERM)
            self.assertEqual(door.wait(timeout=2), 0)

    def test_a_small_terminal_is_told_why(self):
        door_dir = harness.make_door_dir()
        terminal = harness.Terminal(encoding="utf-8", columns=60, rows=20)
        with run_local(door_dir, terminal=terminal) as door:
            self.assertEqual(door.wait(timeout=10), 3, "a configuration error")
            self.assertIn("80", terminal.text())
            self.assertIn("25", terminal.text())
            self.assertNotIn("Tavolian Trivia v1.9", terminal.text())


if __name__ == "__main__":
    unittest.main()
