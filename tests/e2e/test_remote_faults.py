"""What a BBS gets from a door it set up wrongly, and from a drop file that cannot be written
back: the messages on the sysop's screen (a console pty named by TAVOLI_CONSOLE), nothing at
all for the caller, the VELKOR.ERR line, the exit code of a configuration error (3) or of a
run-time fault (4), and the BBS's DOOR.SYS never truncated.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import Node, log_line_pattern  # noqa: E402

# Dash counts ulimit -f in blocks of 512 bytes: files may not grow beyond 1024 bytes, and a
# write beyond fails (SIGXFSZ ignored) as on a full disk.
SMALL_DISK = ("/bin/sh", "-c", 'ulimit -f 2; trap "" XFSZ; exec "$0" "$@"')


class BadSetUp(unittest.TestCase):
    def run_door(self, node):
        console = harness.Terminal(encoding="utf-8")
        door = node.start(console=console)
        self.addCleanup(door.close)
        return door, console

    def ends_quietly(self, door, code):
        self.assertEqual(door.wait(timeout=20), code, door.describe())
        self.assertEqual(door.terminal.output, b"", "the caller is sent nothing")

    def test_a_missing_drop_file(self):
        node = Node(door_sys=None)
        door, console = self.run_door(node)
        self.assertEqual(console.wait_for("Error reading System File!!", timeout=10), (19, 20))
        console.wait_for("File not found  Aborting.......", row=20, timeout=10)
        self.ends_quietly(door, 4)
        lines = node.log_lines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], log_line_pattern("in Line", 53, 30))
        self.assertFalse(node.drop_file.exists(), "nothing written back")

    def test_a_missing_configuration_file(self):
        node = Node(configuration=False)
        door, console = self.run_door(node)
        console.wait_for("File not found  Aborting.......", row=20, timeout=10)
        self.ends_quietly(door, 4)
        lines = node.log_lines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], log_line_pattern("in Line", 53, 10))
        self.assertFalse(node.was_written_back())

    def test_an_unknown_drop_file_name(self):
        node = Node(config_drop="C:\\BBS\\NODE1\\CHAIN.TXT")
        door, console = self.run_door(node)
        console.wait_for("GTUSER.BBS or TRIBBS.SYS", timeout=10)
        row, column = console.find("Configuration error!  You must specify the path to one "
                                   "of the following:")
        self.assertEqual(column, 1)
        self.assertEqual(console.row(row + 1),
                         "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,")
        self.assertEqual(console.row(row + 2),
                         "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS")
        self.ends_quietly(door, 3)
        self.assertEqual(node.log_lines(), [])
        self.assertFalse(node.was_written_back())

    def test_a_serial_port_that_cannot_be_opened(self):
        node = Node()
        console = harness.Terminal(encoding="utf-8")
        door = node.start(args=(), console=console,
                          env={"COM1": str(node.door_dir / "no-such-device")})
        self.addCleanup(door.close)
        console.wait_for("Device unavailable  Aborting.......", row=20, timeout=10)
        self.ends_quietly(door, 4)
        lines = node.log_lines()
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], log_line_pattern("in Line", 68, 9907))
        self.assertFalse(node.was_written_back())


def spoil_directory(node):
    node.node_dir.rename(node.door_dir / "gone")


def spoil_file(node):
    node.drop_file.unlink()
    node.drop_file.mkdir()


class FailedWriteBack(unittest.TestCase):
    """The session runs, then the write-back fails: ReportError's line with the writer's
    checkpoint, the run-time fault's exit code, and no half-written or temporary file."""

    def fail(self, node, spoil=None, wrapper=()):
        with node.start(wrapper=wrapper) as door:
            remote_bbs.to_menu(door.terminal)
            if spoil:
                spoil(node)
            door.hangup()
            self.assertEqual(door.wait(timeout=10), 4, door.describe())
        self.assertEqual(node.leftovers(), [])
        return node.log_lines()

    def test_the_old_file_stays_when_the_new_one_cannot_be_written_whole(self):
        lines = list(remote_bbs.DOOR_SYS_52)
        lines[49] = "A long comment " * 70  # the file written back is over 1024 bytes
        node = Node(door_sys=lines)
        before = node.drop_file.read_bytes()
        log = self.fail(node, wrapper=SMALL_DISK)
        self.assertEqual(node.drop_file.read_bytes(), before)
        self.assertEqual(len(log), 1, log)
        self.assertRegex(log[0], log_line_pattern("in Line", 57, 9919))

    def test_a_node_directory_that_has_gone(self):
        node = Node()
        log = self.fail(node, spoil_directory)
        self.assertEqual(len(log), 1, log)
        self.assertRegex(log[0], log_line_pattern("in Line", 76, 9919))

    def test_a_drop_file_replaced_by_a_directory(self):
        node = Node()
        log = self.fail(node, spoil_file)
        self.assertTrue(node.drop_file.is_dir())
        self.assertEqual(len(log), 1, log)
        self.assertRegex(log[0], log_line_pattern("in Line", 57, 9919))


if __name__ == "__main__":
    unittest.main()
