"""A caller who stops reading: the door's output stands still in the connection, and after the
keyboard time-out (five minutes, on a clock that runs fast) the door lets the caller go as a
lost caller: DOOR.SYS is written back, no goodbye is sent, the door ends with code 0. On the
BBS's pty and on a socket, at the same time.
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import PRESS_ENTER, Node  # noqa: E402

RATE = 25
KEYBOARD_TIMEOUT = 300
# Far more than a pty or socket holds: the door is still sending it when the caller stops.
LONG_SCREEN = "\x1b[C" + ("The Realm of Tavolia presents " * 40 + "\r\n") * 800


class StalledCaller(unittest.TestCase):
    def test_a_caller_who_stops_reading_is_let_go_after_the_keyboard_time_out(self):
        nodes = {stdio: Node(extra={"OPEN.DAT": LONG_SCREEN}, clock=harness.FakeClock(rate=RATE))
                 for stdio in ("pty", "socket")}
        doors, stopped = {}, {}
        try:
            for stdio, node in nodes.items():
                door = doors[stdio] = node.start(stdio=stdio)
                door.terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
                # From here on nothing is read: the door sends the long opening screen into
                # a connection that fills up.
                door.terminal.send("\r")
                stopped[stdio] = time.monotonic()
            limit = 3 * KEYBOARD_TIMEOUT / RATE
            ended = {}
            while len(ended) < len(doors) and time.monotonic() - min(stopped.values()) < limit:
                for stdio, door in doors.items():
                    if stdio not in ended and not door.alive():
                        ended[stdio] = time.monotonic() - stopped[stdio]
                time.sleep(0.02)
            for stdio, door in doors.items():
                with self.subTest(stdio):
                    self.assertIn(stdio, ended, "still running: " + door.describe())
                    print("%s: the door ended %.1f s after the caller stopped reading"
                          % (stdio, ended[stdio]))
                    self.assertGreater(ended[stdio], 0.9 * KEYBOARD_TIMEOUT / RATE,
                                       "not before the keyboard time-out")
                    self.assertEqual(door.wait(timeout=1), 0, door.describe())
                    node = nodes[stdio]
                    self.assertTrue(node.was_written_back(), "DOOR.SYS not written back")
                    remote_bbs.check_written_back(self, node, node.minutes_left_range(90))
                    door.terminal.pump(0.5)
                    self.assertFalse(door.terminal.find("Thank you for using"), "no goodbye")
        finally:
            for door in doors.values():
                door.__exit__(None, None, None)


if __name__ == "__main__":
    unittest.main()
