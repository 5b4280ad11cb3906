"""The door attacked as a hostile caller, a careless sysop or a broken disk would: what a drop file
hands it, signals at odd moments, a score lock that another node holds, and door files of the
wrong kind, shared through links, made read-only or left half-written. Each case runs the built
door through a pty; the file faults run as an unprivileged user, so that they can fail as root.
"""

import dataclasses
import fcntl
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
import test_dropfile_families as families  # noqa: E402
from remote_bbs import Node, log_line_pattern  # noqa: E402

# A screen clear, a window title, a cursor move and the VT's "identify yourself".
HOSTILE = "EVIL\x1b[2J\x1b]0;PWNED\x07\x1b[5;5H\x1bZ"
# CR LF in a binary record: a score-file line of its own that would outrank everybody.
FORGING = "EVIL\r\n 99999 ,FORGED"
# Every earlier score below the 0 of a caller who quits at once, so that each one enters.
LOW_SCORES = ("TAVOLI.BLT\r\n" + "-5,NO NAME\r\n" * 10).encode("cp437")

UNPRIVILEGED = 65534  # nobody


def as_unprivileged(node):
    """The door's command put behind setpriv as nobody, who then owns the door directory. The
    fake clock is preloaded into the door only: a libfaketime loaded as root first would leave
    the door a shared clock that nobody may open."""
    if os.geteuid() != 0:
        return ()
    for path in [node.door_dir] + list(node.door_dir.rglob("*")):
        os.lchown(path, UNPRIVILEGED, UNPRIVILEGED)
    env = shutil.which("env")
    return (env, "-u", "LD_PRELOAD", shutil.which("setpriv"), "--reuid=%d" % UNPRIVILEGED,
            "--regid=%d" % UNPRIVILEGED, "--clear-groups", env, "-u", "FAKETIME_SHARED",
            "LD_PRELOAD=" + node.clock.environment()["LD_PRELOAD"])


def quit_at_once(test, door, colour_question=False):
    case = families.Case("", None, "", None, colour_question=colour_question)
    test.assertEqual(families.play_short_session(test, door, case), 0, door.describe())


def dead_pid():
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


def score_lines(node):
    return (node.door_dir / "TAVOLI.BUL").read_bytes().split(b"\r\n")[:-1]


@dataclasses.dataclass
class HostileName:
    name: str
    files: object  # function(bbs) -> {path under bbs/: bytes}
    drop_file: str
    colour_question: bool = False


HOSTILE_NAMES = [
    HostileName("DOOR.SYS line 10",
                lambda bbs: {"node1/DOOR.SYS": families.with_lines(
                    families.fixture("door_sys_52.txt"), {10: HOSTILE})}, "node1/DOOR.SYS"),
    HostileName("DORINFO1.DEF lines 7 and 8",
                lambda bbs: {"node1/DORINFO1.DEF": families.with_lines(
                    families.fixture("dorinfo2_def.txt"), {7: HOSTILE, 8: "\x1b[2J"})},
                "node1/DORINFO1.DEF"),
    HostileName("PCBOARD.SYS name with CR LF",
                lambda bbs: families.pcboard_files(bbs, "node2", families.record(
                    128, 0, families.JOHN_PCBOARD_SYS
                    + [families.text(84, FORGING, 25, b"\0")])), "node2/PCBOARD.SYS"),
]


class Attacks(unittest.TestCase):
    def session(self, node, files, drop_file, colour_question=False):
        """One caller who quits at once, with the BBS's files under bbs/; what he was sent."""
        bbs = node.door_dir / "bbs"
        for name, contents in files(bbs).items():
            (bbs / name).parent.mkdir(parents=True, exist_ok=True)
            (bbs / name).write_bytes(contents)
        node.write_config(bbs / drop_file)
        with node.start() as door:
            quit_at_once(self, door, colour_question)
            return door.terminal.output

    def test_a_hostile_name_reaches_no_later_caller(self):
        for case in HOSTILE_NAMES:
            with self.subTest(case.name):
                node = Node(door_sys=None, configuration=False,
                            extra={"TAVOLI.BUL": LOW_SCORES})
                self.session(node, case.files, case.drop_file, case.colour_question)
                seen = self.session(node, families.text_file(
                    "node9/CALLINFO.BBS", "callinfo_bbs.txt"), "node9/CALLINFO.BBS")
                for sequence in (b"\x1b]", b"\x1bZ", b"\x1bz", b"\x1b[5;5H"):
                    self.assertNotIn(sequence, seen, "the next caller's screen")
                lines = score_lines(node)
                self.assertEqual(len(lines), 11, lines)
                for line in lines:
                    self.assertFalse(any(b < 32 or b == 127 for b in line), line)
                self.assertTrue(lines[1].startswith(b" 0 ,Evil "), lines)
                self.assertEqual([line.split(b",")[0] for line in lines[1:]],
                                 [b" 0 "] * 2 + [b"-5 "] * 8)
                plain = (node.door_dir / "TAVOLI.BLT").read_bytes()
                self.assertNotIn(b"\x1b", plain)
                ansi = (node.door_dir / "TAVOLIG.BLT").read_bytes()
                self.assertNotIn(b"\x1b]", ansi)
                self.assertNotIn(b"\x1bZ", ansi)

    def test_keyboard_signals_change_nothing(self):
        node = Node()
        with node.start() as door:
            door.terminal.wait_for(remote_bbs.PRESS_ENTER, row=23, timeout=15)
            for signum in (signal.SIGINT, signal.SIGQUIT, signal.SIGTSTP):
                door.signal(signum)
            remote_bbs.to_menu(door.terminal)
            remote_bbs.ends_within(self, door, door.hangup, "a hang-up after ^C, ^\\ and ^Z")
        self.assertTrue(node.was_written_back())

    def test_a_hang_up_while_another_node_holds_the_score_lock(self):
        for what, hang_up in (("SIGHUP", lambda door: door.signal(signal.SIGHUP)),
                              ("SIGTERM", lambda door: door.signal(signal.SIGTERM)),
                              ("a closed connection", lambda door: door.hangup())):
            with self.subTest(what):
                node = Node(extra={"TAVOLI.BUL": LOW_SCORES})
                with open(node.door_dir / "TAVOLI.LCK", "w") as lock:
                    fcntl.flock(lock, fcntl.LOCK_EX)
                    with node.start() as door:
                        remote_bbs.to_menu(door.terminal)
                        door.terminal.send("Q")
                        door.terminal.wait_quiet(0.5)  # Q.DAT shown, the door waits
                        remote_bbs.ends_within(self, door, lambda: hang_up(door),
                                               what + " while the lock is held")
                self.assertTrue(node.was_written_back())
                self.assertEqual((node.door_dir / "TAVOLI.BUL").read_bytes(), LOW_SCORES,
                                 "the score is not entered")

    def test_a_shell_that_ignores_sighup_ends_with_the_caller(self):
        # At the real rate: the shell's grace is counted in sleeps that a faster clock shortens.
        node = Node(clock=harness.FakeClock(rate=1))
        script = node.door_dir / "shell.sh"
        script.write_text('#!/bin/sh\ntrap "" HUP\necho shell ready\nexec sleep 30\n')
        script.chmod(0o755)
        console = harness.Terminal(encoding="utf-8")
        with node.start(console=console, env={"SHELL": str(script)}) as door:
            remote_bbs.to_menu(door.terminal)
            console.send(harness.XTERM_KEYS["F5"])
            console.wait_for_output(b"shell ready")
            remote_bbs.ends_within(self, door, door.hangup, "a hang-up in a deaf shell")
        self.assertTrue(node.was_written_back())

    @unittest.skipUnless(os.geteuid() == 0, "a door run as root, files of another user")
    def test_a_root_door_replaces_no_file_of_another_user_through_a_link(self):
        node = Node(extra={"TAVOLI.BUL": LOW_SCORES})
        outside = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-victim-"))
        self.addCleanup(shutil.rmtree, outside, True)
        victim = outside / "bulletin.txt"
        victim.write_bytes(b"another user's file\n")
        os.chown(victim, UNPRIVILEGED, UNPRIVILEGED)
        (node.door_dir / "TAVOLI.BLT").symlink_to(victim)
        with node.start() as door:
            remote_bbs.to_menu(door.terminal)
            door.terminal.send("Q")
            door.terminal.wait_until(lambda t: not door.alive() or t.find("Top Ten Scores"),
                                     "the fault or the top ten", timeout=15)
            if door.alive():
                door.terminal.send("\r")
            self.assertEqual(door.wait(timeout=15), 4, door.describe())
        self.assertEqual(victim.read_bytes(), b"another user's file\n")
        self.assertEqual((node.door_dir / "TAVOLI.BUL").read_bytes(), LOW_SCORES,
                         "all three files or none")
        log = node.log_lines()
        self.assertEqual(len(log), 1, log)
        self.assertRegex(log[0], log_line_pattern("in Line", 70, 9910))
        self.assertIn("fault 70 Permission denied at place 9910: TAVOLI.BLT is a link to %s, "
                      "which another user owns: it is not written through" % victim,
                      (node.door_dir / "TAVOLI.LOG").read_text("cp437"))

    def test_line_1_of_the_score_file_names_only_files_of_the_door(self):
        outside = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-elsewhere-"))
        self.addCleanup(shutil.rmtree, outside, True)
        elsewhere = outside / "MOTD.TXT"
        cases = [("a damaged line", b"TAV\x07OLI\x01.BLT", {}, False),
                 ("a file elsewhere", bytes(elsewhere), {}, False),
                 ("the sysop's bulletin directory", bytes(elsewhere),
                  {"TAVOLI_BULLETIN_DIR": str(outside)}, True)]
        for name, line, env, allowed in cases:
            with self.subTest(name):
                elsewhere.write_bytes(b"message of the day\n")
                node = Node(extra={"TAVOLI.BUL": line + LOW_SCORES[len(b"TAVOLI.BLT"):]})
                with node.start(env=env) as door:
                    quit_at_once(self, door)
                names = sorted(p.name for p in node.door_dir.iterdir())
                self.assertEqual([n for n in names if not n.isprintable()], [])
                self.assertEqual(b"Alice Caller" in elsewhere.read_bytes(), allowed)
                self.assertEqual((outside / "MOTDG.TXT").exists(), allowed)
                for bulletin in ("TAVOLI.BLT", "TAVOLIG.BLT"):
                    self.assertEqual(bulletin in names, not allowed, names)
                self.assertEqual(score_lines(node)[0], line if allowed else b"TAVOLI.BLT")
                log = (node.door_dir / "TAVOLI.LOG").read_text("cp437")
                self.assertEqual("error: line 1 of TAVOLI.BUL" in log, not allowed, log)


class FileFaults(unittest.TestCase):
    """Run as nobody when the suite runs as root."""

    def start(self, node):
        door = node.start(wrapper=as_unprivileged(node))
        self.addCleanup(door.close)
        return door

    def test_a_fifo_as_the_configuration_file(self):
        node = Node(configuration=False)
        os.mkfifo(node.config)
        door = self.start(node)
        self.assertEqual(door.wait(timeout=10), 4, door.describe())
        log = node.log_lines()
        self.assertEqual(len(log), 1, log)
        self.assertRegex(log[0], log_line_pattern("in Line", 53, 10))

    def test_a_fifo_as_a_question_file(self):
        node = Node()
        (node.door_dir / "QUEST1.DAT").unlink()
        os.mkfifo(node.door_dir / "QUEST1.DAT")
        door = self.start(node)
        remote_bbs.to_menu(door.terminal)
        door.terminal.send("1")
        self.assertEqual(door.wait(timeout=10), 4, door.describe())
        log = node.log_lines()
        self.assertEqual(len(log), 1, log)
        self.assertRegex(log[0], log_line_pattern("in Line", 53, 0))

    def test_score_files_shared_through_links_stay_shared(self):
        node = Node()
        shared = node.door_dir / "shared"
        shared.mkdir()
        for name in ("TAVOLI.BUL", "TAVOLI.BLT", "TAVOLIG.BLT"):
            (shared / name).write_bytes(LOW_SCORES if name == "TAVOLI.BUL" else b"old\r\n")
            (node.door_dir / name).symlink_to(pathlib.Path("shared") / name)
        door = self.start(node)
        quit_at_once(self, door)
        for name in ("TAVOLI.BUL", "TAVOLI.BLT", "TAVOLIG.BLT"):
            self.assertTrue((node.door_dir / name).is_symlink(), name)
            self.assertIn(b"Alice Caller", (shared / name).read_bytes(), name)
        self.assertEqual(node.leftovers(), [])

    def test_a_read_only_score_file_is_not_replaced(self):
        node = Node(extra={"TAVOLI.BUL": LOW_SCORES})
        (node.door_dir / "TAVOLI.BUL").chmod(0o444)
        door = self.start(node)
        remote_bbs.to_menu(door.terminal)
        door.terminal.send("Q")
        self.assertEqual(door.wait(timeout=15), 4, door.describe())
        self.assertEqual((node.door_dir / "TAVOLI.BUL").read_bytes(), LOW_SCORES)
        self.assertFalse((node.door_dir / "TAVOLI.BLT").exists(), "no bulletin written")
        log = node.log_lines()
        self.assertEqual(len(log), 1, log)
        self.assertRegex(log[0], log_line_pattern("in Line", 70, 9910))

    def test_temporary_files_of_dead_doors_are_removed(self):
        node = Node()
        stale = ".tavoli-tmp.%d.1" % dead_pid()
        alive = ".tavoli-tmp.%d.1" % os.getpid()
        for name in (stale, alive):
            (node.door_dir / name).write_bytes(b"half a file")
        door = self.start(node)
        quit_at_once(self, door)
        self.assertEqual(node.leftovers(), [alive])


if __name__ == "__main__":
    unittest.main()
