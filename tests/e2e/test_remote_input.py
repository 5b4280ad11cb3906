"""A caller who sends anything at all: NUL bytes, bytes above 127, a lone ESC, a megabyte of
pasted text. The door neither crashes nor grows, and the game goes on as if nothing had come.

The megabyte (every byte value but CR, over and over) goes in at the title's "Press (ENTER)"
prompt, which takes up to 80 characters and rings the bell for each one more, so the door
sends several megabytes back; this test reads them without the terminal emulator. The door's
resident memory (VmRSS) is compared before, halfway and after.
"""

import os
import select
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import MENU, PRESS_ENTER, Node  # noqa: E402

PASTE = (bytes(range(256)) * 4096).replace(b"\r", b"x")  # 1 MiB without ENTER
GROWTH_KB = 512
WORKING_SET_KB = 4096


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS for %d" % pid)


def flood(terminal, data, timeout):
    """Writes data to the door while reading (and dropping) what it sends back; then waits
    until it is quiet. Gives the number of bytes the door sent."""
    fd = terminal.fileno()
    view = memoryview(data)
    received = 0
    deadline = time.monotonic() + harness._scaled(timeout)
    quiet_since = None
    while time.monotonic() < deadline:
        readable, writable, _ = select.select([fd], [fd] if view else [], [], 0.1)
        if readable:
            received += len(os.read(fd, 1 << 20))
            quiet_since = None
        if writable:
            view = view[os.write(fd, view[:4096]):]
        if not view and not readable:
            quiet_since = quiet_since or time.monotonic()
            if time.monotonic() - quiet_since > 0.5:
                return received
    raise AssertionError("the door did not take %d bytes within %.0f s"
                         % (len(data), harness._scaled(timeout)))


class HostileInput(unittest.TestCase):
    def test_bytes_of_every_kind_leave_the_door_as_it_was(self):
        node = Node()
        # A sanitizer build would keep freed memory in quarantine, which is no growth.
        with node.start(env=remote_bbs.sanitizer_options("quarantine_size_mb=0")) as door:
            caller = door.terminal
            caller.wait_for(PRESS_ENTER, row=23, timeout=15)
            # The megabyte in two halves: memory the first half took may be the allocator's
            # working set; the second must take none.
            before = resident_kb(door.pid)
            started = time.monotonic()
            sent_back = flood(caller, PASTE[:len(PASTE) // 2], timeout=120)
            halfway = resident_kb(door.pid)
            sent_back += flood(caller, PASTE[len(PASTE) // 2:], timeout=120)
            after = resident_kb(door.pid)
            print("a pasted megabyte: %.1f s, %d bytes sent back, VmRSS %d, %d, %d kB"
                  % (time.monotonic() - started, sent_back, before, halfway, after))
            self.assertTrue(door.alive(), door.describe())
            self.assertLess(after - halfway, GROWTH_KB, "the door's memory grew")
            self.assertLess(halfway - before, WORKING_SET_KB)
            self.assertGreater(sent_back, 0, "a bell for each character beyond the 80th")

            caller.send("\r")
            caller.wait_for("The Realm of Tavolia presents", timeout=10)
            caller.wait_for(PRESS_ENTER, row=23)
            caller.send("\r")
            caller.wait_for(MENU, row=19)
            # What the opening screen and the menu took (a sanitizer build maps memory for each
            # new size of block) is no growth: the ignored bytes are measured from the menu.
            at_menu = resident_kb(door.pid)
            ignored = [("NUL bytes", b"\0" * 64), ("bytes above 127", bytes(range(128, 256))),
                       ("a lone ESC", b"\x1b"), ("control characters", b"\x01\x03\n\x1a")]
            for what, data in ignored:
                with self.subTest(what):
                    caller.send(data)
                    caller.wait_quiet(0.5)
                    self.assertNotIn("Invalid", caller.row(19), "%s taken for a key" % what)
                    self.assertTrue(door.alive())
            self.assertLess(resident_kb(door.pid) - at_menu, GROWTH_KB)

            caller.send("q")
            caller.wait_for(PRESS_ENTER, row=23, timeout=15)
            caller.send("\r")
            self.assertEqual(door.wait(timeout=10), 0)
        remote_bbs.check_written_back(self, node, node.minutes_left_range(90))


if __name__ == "__main__":
    unittest.main()
