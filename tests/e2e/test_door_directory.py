"""A door that cannot keep its files is out of order before the caller plays.

A BBS runs the door (as nobody when the suite runs as root) in a door directory it may not
write, or with a log file it may not write, or with too few file descriptors. The caller sees
one line saying the game is out of order and nothing of the game; the sysop finds the directory
and the user on standard error and in the system log (a datagram socket of the test's own that
TAVOLI_SYSLOG_SOCKET names); the door ends with the configuration-error code 3 and leaves the
BBS its drop file as it wrote it. A descriptor shortage is named as such, never as a
missing file.
"""

import os
import pathlib
import pwd
import re
import shutil
import sys
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import Node  # noqa: E402

UNPRIVILEGED = 65534  # nobody
OUT_OF_ORDER = "Sorry, TAVOLIAN TRIVIA is out of order; the sysop has been told."


def door_user(node, owned=()):
    """The wrapper that runs the door as nobody when the suite runs as root, and the user's
    words in the door's messages. Nobody gets the node directory (the BBS's, written back) and
    the owned paths; the door directory stays root's. The fake clock is preloaded into the door
    only, as a libfaketime loaded as root first would leave it a clock nobody may open."""
    if os.geteuid() != 0:
        return (), "%s (uid %d)" % (pwd.getpwuid(os.geteuid()).pw_name, os.geteuid())
    node.door_dir.chmod(0o755)
    for path in [node.node_dir, node.drop_file] + list(owned):
        os.lchown(path, UNPRIVILEGED, UNPRIVILEGED)
    env = shutil.which("env")
    wrapper = (env, "-u", "LD_PRELOAD", shutil.which("setpriv"), "--reuid=%d" % UNPRIVILEGED,
               "--regid=%d" % UNPRIVILEGED, "--clear-groups", env, "-u", "FAKETIME_SHARED",
               "LD_PRELOAD=" + node.clock.environment()["LD_PRELOAD"])
    return wrapper, "%s (uid %d)" % (pwd.getpwuid(UNPRIVILEGED).pw_name, UNPRIVILEGED)


class OutOfOrder(unittest.TestCase):
    def test_a_door_directory_that_cannot_be_written(self):
        def locked(node):
            return [], 0o555, "a new file cannot be made there: Permission denied"

        def log_not_writable(node):
            log = node.door_dir / "VELKOR.ERR"
            log.write_bytes(b"an older line\r\n")
            log.chmod(0o444)
            owned = [node.door_dir] + [p for p in node.door_dir.iterdir() if p != log]
            self.addCleanup(lambda: self.assertEqual(log.read_bytes(), b"an older line\r\n"))
            return owned, 0o755, "VELKOR.ERR cannot be written: Permission denied"

        for name, spoil in [("a read-only directory", locked),
                            ("a log file it may not write", log_not_writable)]:
            with self.subTest(name):
                node = Node()
                owned, mode, reason = spoil(node)
                wrapper, user = door_user(node, owned)
                node.door_dir.chmod(mode)
                self.addCleanup(node.door_dir.chmod, 0o755)
                before = sorted(p.name for p in node.door_dir.iterdir())
                system_log = harness.SystemLog(self)
                expected = "the door directory %s cannot be written by %s: %s" % (
                    node.door_dir, user, reason)
                with node.start(wrapper=wrapper,
                                env={"TAVOLI_SYSLOG_SOCKET": system_log.address}) as door:
                    self.assertEqual(door.wait(timeout=20), 3, door.describe())
                    screen = door.terminal
                    self.assertEqual(screen.row(1), OUT_OF_ORDER)
                    self.assertNotIn("Tavolian Trivia v1.9", screen.text())
                    self.assertNotIn(b"\x1b[6n", screen.output, "no terminal check")
                    self.assertIn("tavoli: " + expected + "; the game is out of order until "
                                  "that user may write there\n", door.stderr_text())
                messages = system_log.messages()
                self.assertTrue(any(re.search(r"tavoli\[\d+\]: Tavolian Trivia node 2: "
                                              + re.escape(expected), m) for m in messages),
                                "\n".join(messages))
                after = sorted(p.name for p in node.door_dir.iterdir())
                self.assertEqual([n for n in after if n != "TAVOLI.LOG"], before,
                                 "no file made in the door directory but the session log")
                self.assertFalse(node.was_written_back(), "the BBS keeps its drop file")

    def test_a_local_session_in_a_directory_that_cannot_be_written(self):
        node = Node()
        wrapper, user = door_user(node)
        node.door_dir.chmod(0o555)
        self.addCleanup(node.door_dir.chmod, 0o755)
        command = list(wrapper) + [harness.BINARY, "LOCAL"]
        with mock.patch.object(harness, "BINARY", command[0]), \
                harness.run(command[1:], node.door_dir, stdio="local", clock=node.clock) as door:
            door.terminal.wait_for(OUT_OF_ORDER)
            self.assertEqual(door.wait(timeout=20), 3, door.describe())
            self.assertNotIn("Tavolian Trivia v1.9", door.terminal.text())

    def test_too_few_file_descriptors_are_named_as_such(self):
        """Every limit from one that lets the door read nothing to one that lets it play: the
        door is out of order or ends with fault 67, and never blames a missing file."""
        prlimit = shutil.which("prlimit")
        if prlimit is None:
            self.skipTest("needs prlimit")
        if b"__ubsan_handle" in pathlib.Path(harness.BINARY).read_bytes():
            # The sanitizers test memory through a pipe, which a shortage of descriptors denies
            # them: they then report errors that are none.
            self.skipTest("a sanitizer build cannot run out of descriptors")
        shortages = faults = 0
        for limit in range(4, 14):
            with self.subTest(limit=limit):
                node = Node()
                with node.start(wrapper=(prlimit, "--nofile=%d" % limit)) as door:
                    door.terminal.wait_until(lambda t: not door.alive() or "Press (ENTER)"
                                             in t.text(), "the door's end or its title",
                                             timeout=20)
                    if door.alive():
                        door.hangup()
                    code = door.wait(timeout=20)
                    errors = door.stderr_text()
                self.assertNotIn("File not found", errors)
                self.assertNotIn("ERROR #  53 ", "".join(node.log_lines()))
                if "the limit of open files (ulimit -n) is %d, too low" % limit in errors:
                    shortages += 1
                    self.assertEqual(code, 3, errors)
                    self.assertIn(OUT_OF_ORDER, door.terminal.text())
                elif errors:
                    faults += 1
                    self.assertEqual(code, 4, errors)
                    self.assertRegex(errors, r"(?m)^tavoli: fault 67 Too many files at place \d+: "
                                     r"the door ran out of file descriptors opening ")
                else:
                    self.assertEqual(code, 0, door.describe())
        self.assertGreater(shortages, 0, "no limit was found too low at the start")


if __name__ == "__main__":
    unittest.main()
