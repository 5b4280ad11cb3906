"""Question files as the door reads them, and `tavoli --check` agreeing with it.

A table of files (CR LF, LF, code page 437, UTF-8, a file ending inside a question, an empty
file) is checked with --check and played by the door: the check reports a problem exactly
where the door ends with a fault, warns about UTF-8 text that the caller would see as
box-drawing characters, and --to-cp437 turns such a file into one that shows right. A question
line of megabytes reaches the caller cut at the limit, noted once in TAVOLI.LOG; the door's
peak memory for it is printed.
"""

import os
import pathlib
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402

LINE_LIMIT = 1024

QUESTIONS = [
    ["Which sea lies between Italy and Croatia?", "`A`) The Adriatic", "~B~) The Baltic",
     "@C@) The Caspian", "|D|) The Red Sea", "A", "{Right!{", "No, }A) The Adriatic}."],
    ["Where is an espresso served?", "`A`) In a CAFE", "~B~) In a library", "@C@) In a bank",
     "|D|) In a garage", "A", "{Right!{", "No, }A) In a CAFE}."],
]


def question_file(line_end=b"\r\n", cafe=b"CAFE", lines=None):
    """The two questions as bytes, "CAFE" written as given; only the first lines if asked."""
    flat = [line.encode("ascii") for question in QUESTIONS for line in question]
    flat = [line.replace(b"CAFE", cafe) for line in flat][:lines]
    return b"".join(line + line_end for line in flat)


def check(door_dir, *args):
    """tavoli --check in the door directory: exit code and the printed lines."""
    done = subprocess.run([harness.BINARY, "--check"] + list(args), cwd=str(door_dir),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    return done.returncode, done.stdout.decode("utf-8").splitlines()


def play_set_one(test, door_dir, shows):
    """Plays QUEST1.DAT in a local session, answering A to every question: the number of
    questions asked and whether the door ended with its fault screen. shows: a text that a
    question screen must hold."""
    with harness.run(["LOCAL"], door_dir, stdio="local", clock=harness.FakeClock()) as door:
        screen = door.terminal
        remote_bbs.to_menu(screen)
        screen.send("1")
        screen.wait_until(lambda t: not t.find(remote_bbs.MENU), "the set's start")
        asked = 0
        while True:
            screen.wait_until(lambda t: t.find(remote_bbs.QUESTION) or t.find(remote_bbs.MENU)
                              or t.find("Aborting......."), "a question, the menu or a fault",
                              timeout=15)
            if screen.find("Aborting......."):
                door.wait(timeout=15)
                return asked, True
            if screen.find(remote_bbs.MENU) and not screen.find(remote_bbs.QUESTION):
                break
            asked += 1
            if shows and asked == 2:
                test.assertIn(shows, screen.text())
            screen.send("A")
            screen.wait_until(lambda t: not t.find(remote_bbs.QUESTION), "the verdict")
        screen.send("q")
        screen.wait_for("Top Ten Scores", timeout=15)
        screen.send("\r")
        door.wait(timeout=15)
        return asked, False


class CheckAgreesWithTheDoor(unittest.TestCase):
    def test_a_table_of_files(self):
        cases = [
            # name, file, exit code, findings, questions the door asks, door faults, shows
            ("CR LF", question_file(), 0, [], 2, False, "In a CAFE"),
            ("LF", question_file(b"\n"), 0, [], 2, False, "In a CAFE"),
            ("code page 437", question_file(cafe=b"caf\x82"), 0, [], 2, False, "In a café"),
            ("UTF-8", question_file(cafe="café".encode("utf-8")), 0,
             [r'^QUEST1\.DAT:10: question 2, answer A: warning: UTF-8 text, which the caller '
              r'sees as "`A`\) In a caf├⌐"', r"^QUEST1\.DAT:16: question 2, wrong message: "
              r"warning: UTF-8 text"], 2, False, "In a caf├⌐"),
            ("ending inside a question", question_file(lines=12), 1,
             [r"^QUEST1\.DAT:12: question 2: problem: the file ends after line 4 of this "
              r"question; a question has 8 lines"], 1, True, None),
            ("empty", b"", 0,
             [r"^QUEST1\.DAT: warning: holds no questions: the set goes back to the menu"],
             0, False, None),
        ]
        for name, data, code, findings, asked, faults, shows in cases:
            with self.subTest(name):
                door_dir = harness.make_door_dir({"QUEST1.DAT": data})
                status, lines = check(door_dir, "QUEST1.DAT")
                self.assertEqual(status, code, lines)
                self.assertEqual(len(lines), len(findings) + 1, lines)
                for line, pattern in zip(lines, findings):
                    self.assertRegex(line, pattern)
                whole = len(data.splitlines()) // 8
                self.assertRegex(lines[-1], r"^QUEST1\.DAT: %d questions?\b" % whole)
                self.assertEqual(play_set_one(self, door_dir, shows), (asked, faults))
                self.assertEqual((door_dir / "VELKOR.ERR").exists(), faults)

    def test_to_cp437_converts_utf8_text_and_leaves_other_files_alone(self):
        door_dir = harness.make_door_dir({
            "QUEST1.DAT": question_file(cafe="café".encode("utf-8")),
            "QUEST2.DAT": question_file(cafe=b"caf\x82")})
        untouched = door_dir / "QUEST2.DAT"
        os.utime(untouched, (1, 1))
        status, lines = check(door_dir, "--to-cp437", "QUEST1.DAT", "QUEST2.DAT")
        self.assertEqual(status, 0, lines)
        self.assertEqual(lines, [
            "QUEST1.DAT: 2 UTF-8 characters converted to code page 437",
            "QUEST1.DAT: 2 questions (right answer A 2 B 0 C 0 D 0), 0 problems, 0 warnings",
            "QUEST2.DAT: no UTF-8 text to convert; the file is left as it was",
            "QUEST2.DAT: 2 questions (right answer A 2 B 0 C 0 D 0), 0 problems, 0 warnings"])
        self.assertEqual((door_dir / "QUEST1.DAT").read_bytes(), question_file(cafe=b"caf\x82"))
        self.assertEqual(untouched.stat().st_mtime, 1, "a file without UTF-8 is not rewritten")
        self.assertEqual(sorted(p.name for p in door_dir.iterdir() if "tmp" in p.name), [])
        self.assertEqual(play_set_one(self, door_dir, "In a café"), (2, False))

    def test_a_read_only_file_is_not_converted(self):
        utf8 = question_file(cafe="café".encode("utf-8"))
        door_dir = harness.make_door_dir({"QUEST1.DAT": utf8})
        (door_dir / "QUEST1.DAT").chmod(0o444)
        status, lines = check(door_dir, "--to-cp437", "QUEST1.DAT")
        self.assertEqual(status, 1, lines)
        self.assertEqual(lines[0], "QUEST1.DAT: not converted: the file is read-only")
        self.assertEqual((door_dir / "QUEST1.DAT").read_bytes(), utf8)

    def test_the_usage_names_it_and_a_command_line_without_files_is_refused(self):
        done = subprocess.run([harness.BINARY, "--help"], stdout=subprocess.PIPE, timeout=30)
        self.assertIn(b"\n       tavoli --check [--to-cp437] QUESTION-FILE...\n", done.stdout)
        for args in ([], ["--to-cp437"], ["--colour", "QUEST1.DAT"]):
            with self.subTest(args):
                done = subprocess.run([harness.BINARY, "--check"] + args, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=30)
                self.assertEqual(done.returncode, 2)
                self.assertIn(b"Usage: tavoli --check [--to-cp437] FILE...", done.stderr)


def peak_rss_mib(pid):
    status = pathlib.Path("/proc/%d/status" % pid).read_text()
    return int(re.search(r"^VmHWM:\s+(\d+) kB", status, re.M).group(1)) / 1024


class LongLines(unittest.TestCase):
    def test_a_question_line_of_megabytes_reaches_the_caller_cut_and_is_noted_once(self):
        long_question = "Q" * (2 << 20)
        long_answer = "`A`) " + "a" * (2 << 20)
        lines = [long_question, long_answer] + QUESTIONS[0][2:] + QUESTIONS[1]
        node = remote_bbs.Node(extra={"QUEST1.DAT": "".join(line + "\r\n" for line in lines)})
        with node.start() as door:
            screen = door.terminal
            remote_bbs.to_menu(screen)
            before = len(screen.output)
            screen.send("1")
            screen.wait_for(remote_bbs.QUESTION, row=17, timeout=30)
            sent = len(screen.output) - before
            print("\na question and an answer line of 2 MiB each: %d bytes to the caller for "
                  "the question screen; the door's peak RSS %.1f MiB"
                  % (sent, peak_rss_mib(door.pid)), file=sys.stderr)
            self.assertIn("Q" * 40, screen.text())
            self.assertLess(sent, 16 * LINE_LIMIT, "each long line cut at the limit")
            screen.send("A")
            screen.wait_for(remote_bbs.QUESTION, row=17, timeout=15)
            screen.send("A")
            screen.wait_for(remote_bbs.MENU, row=19, timeout=15)
            screen.send("q")
            screen.wait_for("Top Ten Scores", timeout=15)
            screen.send("\r")
            self.assertEqual(door.wait(timeout=15), 0)
        log = (node.door_dir / "TAVOLI.LOG").read_text("cp437").splitlines()
        notes = [line for line in log if " warning: " in line]
        self.assertEqual(len(notes), 1, log)
        self.assertRegex(notes[0], r"node \S+ warning: QUEST1\.DAT line 1 is longer than 1024 "
                                   r"bytes: it and any other such line are shown cut at 1024$")


if __name__ == "__main__":
    unittest.main()
