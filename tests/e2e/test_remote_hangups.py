"""A caller who hangs up at any moment: the door writes DOOR.SYS back and ends with code 0
within a second, whatever the connection.

Moments: during the terminal probe (the door is pausing for the answer), in the middle of a
long screen file (the door is waiting for the caller to take its output), at a prompt, in
the pause after an answer, and during the idle refresh of the port. Connections: the BBS's pty as the door's controlling terminal (the
kernel also sends SIGHUP), a socket (only end of file tells), and a serial device without
"/FD" (a pty pair stands in for the modem line, named by the COM1 environment variable). The
time from the hang-up to the end of the process is printed for each.
"""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import QUESTION, Node  # noqa: E402

# An opening screen far larger than any connection buffers: the door is still sending it when
# the caller goes. The cursor movement makes the door send it in one piece.
LONG_SCREEN = "\x1b[C" + ("The Realm of Tavolia presents " * 40 + "\r\n") * 200


def during_probe(caller):
    caller.wait_for_output(b"\x1b[6n")


def during_screen_file(caller):
    caller.wait_for("Press (ENTER) to Continue", row=23, timeout=15)
    caller.send("\r")
    caller.wait_for_output(b"The Realm of Tavolia presents")
    # From here on nothing is read: the door waits with the rest of the screen.
    time.sleep(0.3)


def at_a_prompt(caller):
    remote_bbs.to_menu(caller)


def after_an_answer(caller):
    remote_bbs.to_menu(caller)
    caller.send("1")
    caller.wait_for(QUESTION, row=17, timeout=10)
    caller.send("A")
    time.sleep(0.3)  # the right or wrong message stays two seconds


MOMENTS = [
    ("during the probe", during_probe, None),
    ("during a screen file", during_screen_file, {"OPEN.DAT": LONG_SCREEN}),
    ("at a prompt", at_a_prompt, None),
    ("after an answer", after_an_answer, None),
]


class HangUps(unittest.TestCase):
    def hang_up(self, node, door, what):
        remote_bbs.ends_within(self, door, door.hangup, what)
        self.assertTrue(node.was_written_back(), "%s: DOOR.SYS not written back" % what)
        remote_bbs.check_written_back(self, node, node.minutes_left_range(90))
        self.assertEqual(node.log_lines(), [])

    def test_a_hang_up_at_any_moment_on_the_bbs_connection(self):
        for transport in ("pty", "socket"):
            for moment, reach, files in MOMENTS:
                what = "%s, %s" % (moment, transport)
                with self.subTest(what):
                    node = Node(extra=files)
                    with node.start(stdio=transport) as door:
                        reach(door.terminal)
                        self.hang_up(node, door, what)

    def test_the_bbs_ends_a_door_whose_caller_has_stopped_reading(self):
        for signum in (signal.SIGHUP, signal.SIGTERM):
            what = "%s while sending a screen file" % signal.Signals(signum).name
            with self.subTest(what):
                node = Node(extra={"OPEN.DAT": LONG_SCREEN})
                with node.start(stdio="socket") as door:
                    during_screen_file(door.terminal)
                    remote_bbs.ends_within(self, door, lambda: door.signal(signum), what)
                remote_bbs.check_written_back(self, node, node.minutes_left_range(90))

    def test_a_hang_up_on_a_serial_line(self):
        for moment, reach, files in MOMENTS:
            what = "%s, serial line" % moment
            with self.subTest(what):
                node = Node(extra=files)
                line = harness.Terminal()
                # The BBS keeps no copy of the line: the door opens it by the name in COM1.
                os.close(line._take_door_end())
                console = harness.Terminal(encoding="utf-8")
                with node.start(args=(), stdio="local", terminal=console,
                                env={"COM1": line.slave_name}) as door:
                    door.terminal, door.console = line, console  # hangup() is the line's
                    line._peers, console._peers = [console], [line]
                    reach(line)
                    console.wait_for("ALICE CALLER", row=24)
                    self.hang_up(node, door, what)
                    console.pump(0.2)
                    self.assertEqual(console.find("Carrier lost ... Loading Test BBS"), (10, 20),
                                     console.dump())

    def test_the_idle_refresh_keeps_the_caller_and_a_hang_up_in_it_ends_the_door(self):
        """50 to 55 seconds after the caller's last key the door closes and re-opens its port,
        two seconds at a time. Two callers idle at the menu on sockets (no SIGHUP, only the
        end of the connection tells): one hangs up in that window, the other types."""
        staying, leaving = Node(), Node()
        with staying.start(stdio="socket") as kept, leaving.start(stdio="socket") as gone:
            remote_bbs.to_menu(kept.terminal)
            remote_bbs.to_menu(gone.terminal)
            idle_from = time.monotonic()
            while time.monotonic() - idle_from < 52.5:
                kept.pump(0.1)
                gone.pump(0)
            self.hang_up(leaving, gone, "during the idle refresh, socket")
            kept.terminal.send("x")
            kept.terminal.wait_for("is an Invalid selection!", row=19, timeout=5)
            kept.terminal.wait_for(remote_bbs.MENU, row=19)
            kept.terminal.send("q")
            kept.terminal.wait_for(remote_bbs.PRESS_ENTER, row=23, timeout=15)
            kept.terminal.send("\r")
            self.assertEqual(kept.wait(timeout=10), 0)
        remote_bbs.check_written_back(self, staying, staying.minutes_left_range(90))


if __name__ == "__main__":
    unittest.main()
