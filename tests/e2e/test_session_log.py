"""The session log TAVOLI.LOG and the system log behind it.

A BBS runs the door with "/FD" for a caller on a pty. The log's lines of a whole session and of
a hang-up; configuration mistakes under such a BBS, which reach the log and standard error and
nothing of them the caller; and log files that cannot take a line (a full disk is a symbolic
link to /dev/full, a log that cannot be opened is a directory of its name, a log that is a link
another user made or to another user's file may not be written through), whose lines go to a
system log of the test's own, a datagram socket that TAVOLI_SYSLOG_SOCKET names.
"""

import os
import pathlib
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import Node  # noqa: E402

FIXTURES = pathlib.Path(__file__).resolve().parent.parent / "dropfile" / "fixtures"
STAMP = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"
NOBODY = 65534


def session_log(node):
    path = node.door_dir / "TAVOLI.LOG"
    return path.read_text("cp437").splitlines() if path.exists() else []


class SessionLog(unittest.TestCase):
    def assert_lines(self, lines, patterns):
        self.assertEqual(len(lines), len(patterns), "\n".join(lines))
        for line, pattern in zip(lines, patterns):
            self.assertRegex(line, "^" + STAMP + " " + pattern + "$")

    def start_lines(self, node):
        return [re.escape("node 2 start: caller ALICE CALLER; drop file DOOR.SYS %s; connection "
                          "standard input and output, the terminal " % node.drop_file)
                + r"/dev/pts/\d+",
                "node 2 terminal: ANSI, code page 437"]

    def test_a_session_that_the_caller_quits(self):
        node = Node()
        with node.start() as door:
            remote_bbs.to_menu(door.terminal)
            door.terminal.send("q")
            door.terminal.wait_for("Top Ten Scores", timeout=15)
            door.terminal.send("\r")
            self.assertEqual(door.wait(), 0, door.describe())
            self.assertEqual(door.stderr_text(), "")
        self.assert_lines(session_log(node), self.start_lines(node) + [
            "node 2 end: quit; 0 minutes in the door; exit code 0"])

    def test_a_caller_who_hangs_up(self):
        node = Node()
        with node.start() as door:
            remote_bbs.to_menu(door.terminal)
            door.hangup()
            self.assertEqual(door.wait(), 0, door.describe())
        self.assert_lines(session_log(node), self.start_lines(node) + [
            "node 2 end: hang-up; 0 minutes in the door; exit code 0"])

    def test_a_placeholder_twice_is_replaced_twice(self):
        node = Node(door_sys=None, configuration=False)
        (node.node_dir / "DORINFO1.DEF").write_bytes((FIXTURES / "dorinfo2_def.txt").read_bytes())
        node.write_config("%s/node%%TAVOLI_NODE%%/DORINFO%%TAVOLI_NODE%%.DEF" % node.door_dir)
        with node.start(env={"TAVOLI_NODE": "1"}) as door:
            remote_bbs.to_menu(door.terminal)
            door.hangup()
            self.assertEqual(door.wait(), 0, door.describe())
        self.assertIn("drop file DORINFO %s/DORINFO1.DEF;" % node.node_dir, session_log(node)[0])

    def test_configuration_mistakes_under_a_stdio_bbs(self):
        cases = [  # name, configuration lines, message, how the session ended, exit code
            ("an unset placeholder", ["%s/node%%PCBNODE%%/DOOR.SYS" % "/bbs", "Test BBS", "Sy", "Op"],
             "Configuration error in TAVOLI.CFG: %PCBNODE% names the environment variable "
             "PCBNODE, which is not set.", "configuration error", 3),
            ("a placeholder left open", ["/bbs/node%PCBNODE/DOOR.SYS", "Test BBS", "Sy", "Op"],
             "Configuration error in TAVOLI.CFG: the placeholder %PCBNODE/DOOR.SYS has no "
             "closing %.", "configuration error", 3),
            ("one line", ["/bbs/node1/DOOR.SYS"],
             "fault 62 Input Past End at place 10: the configuration file TAVOLI.CFG has only 1 "
             "line; it needs 4: the drop file, the BBS's name, the sysop's first and last name",
             "fault", 4),
        ]
        for name, lines, message, how, code in cases:
            with self.subTest(name):
                node = Node(configuration=False)
                harness.write_lines(node.config, lines)
                with harness.run(["TAVOLI.CFG", "/FD"], node.door_dir, clock=node.clock) as door:
                    self.assertEqual(door.wait(), code, door.describe())
                    self.assertEqual(door.stderr_text(), "tavoli: " + message + "\n")
                    door.terminal.pump(0.1)
                    self.assertEqual(door.terminal.output, b"", "the caller saw something")
                self.assert_lines(session_log(node), [
                    re.escape("node - error: " + message),
                    "node - end: %s; 0 minutes in the door; exit code %d" % (how, code)])

    def test_a_megabyte_configuration_line_gives_a_bounded_log_line(self):
        node = Node(configuration=False)
        harness.write_lines(node.config, ["X" * (1 << 20), "Test BBS", "Sy", "Op"])
        with node.start() as door:
            self.assertEqual(door.wait(), 3, door.describe())
            stderr = door.stderr_text()
        lines = session_log(node)
        self.assertEqual(len(lines), 2, [line[:120] for line in lines])
        cut = r" \[line cut: \d+ bytes\]$"
        self.assertRegex(lines[0], "^" + STAMP + " node - error: Configuration error in "
                         + re.escape(str(node.config)) + ": the drop file XXXX+" + cut)
        self.assertLessEqual(len(lines[0].encode("cp437")), 1024)
        self.assertRegex(stderr, r"^tavoli: Configuration error in .*XXXX+" + cut[:-1] + "\n$")
        self.assertLessEqual(len(stderr), 1024 + len("tavoli: \n"))


class SystemLog(unittest.TestCase):
    def setUp(self):
        self.log = harness.SystemLog(self)
        self.address = self.log.address

    def messages(self):
        return self.log.messages()

    def test_lines_that_their_files_cannot_take_go_to_the_system_log(self):
        for name, spoil, reason in [
                ("a full disk", lambda path: path.symlink_to("/dev/full"), "Disk Full"),
                ("a log that cannot be opened", lambda path: path.mkdir(), "Device I/O Error")]:
            with self.subTest(name):
                node = Node(configuration=False)
                for log in ("TAVOLI.LOG", "VELKOR.ERR"):
                    spoil(node.door_dir / log)
                harness.write_lines(node.config, [str(node.node_dir / "MISSING.SYS")])
                with node.start(env={"TAVOLI_SYSLOG_SOCKET": self.address}) as door:
                    self.assertEqual(door.wait(), 4, door.describe())
                head = r"^<11>\w{3} [ \d]\d \d\d:\d\d:\d\d tavoli\[%d\]: Tavolian Trivia node -: " % door.pid
                messages = self.messages()
                patterns = [
                    "VELKOR.ERR cannot be written \\(%s\\): Velkor: ERROR #  62  in Line 10  ON "
                    % reason,
                    "TAVOLI.LOG cannot be written \\(%s\\): %s node - error: fault 62 Input "
                    "Past End at place 10: the configuration file " % (reason, STAMP),
                    "TAVOLI.LOG cannot be written \\(%s\\): %s node - end: fault;" % (reason, STAMP),
                ]
                self.assertEqual(len(messages), len(patterns), "\n".join(messages))
                for message, pattern in zip(messages, patterns):
                    self.assertRegex(message, head + pattern)

    @unittest.skipUnless(os.geteuid() == 0, "a door run as root, files of another user")
    def test_a_root_door_writes_its_logs_through_no_link_of_another_user(self):
        for name, link in [
                ("a link to another user's file", self.link_to_another_users_file),
                ("a link that another user made", self.link_made_by_another_user)]:
            with self.subTest(name):
                node = Node(configuration=False)
                victims = [link(node, log) for log in ("TAVOLI.LOG", "VELKOR.ERR")]
                harness.write_lines(node.config, [str(node.node_dir / "MISSING.SYS")])
                with node.start(env={"TAVOLI_SYSLOG_SOCKET": self.address}) as door:
                    self.assertEqual(door.wait(), 4, door.describe())
                for victim, reason in victims:
                    self.assertEqual(victim.read_bytes(), b"not the door's\n", victim)
                messages = self.messages()
                self.assertEqual([m.split(": ", 1)[1].split(" (")[0] for m in messages],
                                 ["Tavolian Trivia node -: VELKOR.ERR cannot be written",
                                  "Tavolian Trivia node -: TAVOLI.LOG cannot be written",
                                  "Tavolian Trivia node -: TAVOLI.LOG cannot be written"],
                                 "\n".join(messages))
                self.assertIn("(%s): Velkor: ERROR #  62  in Line 10 " % victims[1][1],
                              messages[0])
                for message in messages[1:]:
                    self.assertIn("(%s): " % victims[0][1], message)

    def link_to_another_users_file(self, node, log):
        victim = self.outside(node, log)
        os.chown(victim, NOBODY, NOBODY)
        (node.door_dir / log).symlink_to(victim)
        return victim, "a link to %s, which another user owns" % victim

    def link_made_by_another_user(self, node, log):
        victim = self.outside(node, log)
        (node.door_dir / log).symlink_to(victim)
        os.lchown(node.door_dir / log, NOBODY, NOBODY)
        return victim, "a link that another user made"

    def outside(self, node, log):
        directory = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-victim-"))
        self.addCleanup(shutil.rmtree, directory, True)
        victim = directory / log.lower()
        victim.write_bytes(b"not the door's\n")
        return victim


if __name__ == "__main__":
    unittest.main()
