"""A caller who hangs up, or a BBS that sends SIGHUP or SIGTERM, at any moment: the door writes
DOOR.SYS back and ends with code 0 within a second, whatever the connection.

Moments: during the terminal probe (the door is pausing for the answer), in the middle of a
long screen file (the door is waiting for the caller to take its output), at the title's
prompt, at the menu, in a question, in the pause after an answer, and during the idle refresh
of the port. Connections: the BBS's pty as the door's controlling terminal (the kernel also
sends SIGHUP), a socket (only end of file tells), and a serial device without "/FD" (a pty pair
stands in for the modem line, named by the COM1 environment variable). The time from the
hang-up to the end of the process is printed for each.
"""

import collections
import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import PRESS_ENTER, QUESTION, Node  # noqa: E402

# An opening screen far larger than any connection buffers: the door is still sending it when
# the caller goes. The cursor movement makes the door send it in one piece.
LONG_SCREEN = "\x1b[C" + ("The Realm of Tavolia presents " * 40 + "\r\n") * 200


def during_probe(caller):
    caller.wait_for_output(b"\x1b[6n")


def during_screen_file(caller):
    caller.wait_for(PRESS_ENTER, row=23, timeout=15)
    caller.send("\r")
    caller.wait_for_output(b"The Realm of Tavolia presents")
    # From here on nothing is read: the door waits with the rest of the screen.
    time.sleep(0.3)


def at_the_title(caller):
    caller.wait_for(PRESS_ENTER, row=23, timeout=15)


def in_a_question(caller):
    remote_bbs.to_menu(caller)
    caller.send("2")
    caller.wait_for(QUESTION, row=17, timeout=10)


def after_an_answer(caller):
    in_a_question(caller)
    caller.send("A")
    time.sleep(0.3)  # the right or wrong message stays two seconds


# How each moment is reached, the door's own files that make it, and the rate of the door's
# clock: the pauses that are the moment keep their length.
Moment = collections.namedtuple("Moment", "reach files rate")
MOMENTS = {
    "during the probe": Moment(during_probe, None, 1),
    "during a screen file": Moment(during_screen_file, {"OPEN.DAT": LONG_SCREEN},
                                   harness.PAUSE_RATE),
    "at the title": Moment(at_the_title, None, harness.PAUSE_RATE),
    "at the menu": Moment(remote_bbs.to_menu, None, harness.PAUSE_RATE),
    "in a question": Moment(in_a_question, None, harness.PAUSE_RATE),
    "after an answer": Moment(after_an_answer, None, 1),
}

SIGNALS = {"SIGHUP": signal.SIGHUP, "SIGTERM": signal.SIGTERM}

# moment, connection, what ends the session, the name the BBS gave DOOR.SYS
CASES = [
    ("during the probe", "pty", "hang-up", "DOOR.SYS"),
    ("during the probe", "socket", "hang-up", "DOOR.SYS"),
    ("during the probe", "serial line", "hang-up", "DOOR.SYS"),
    ("during a screen file", "pty", "hang-up", "DOOR.SYS"),
    ("during a screen file", "socket", "hang-up", "DOOR.SYS"),
    ("during a screen file", "serial line", "hang-up", "DOOR.SYS"),
    # The BBS ends a door whose caller has stopped reading.
    ("during a screen file", "socket", "SIGHUP", "DOOR.SYS"),
    ("during a screen file", "socket", "SIGTERM", "DOOR.SYS"),
    ("at the title", "pty", "hang-up", "DOOR.SYS"),
    ("at the title", "socket", "hang-up", "DOOR.SYS"),
    ("at the title", "pty", "SIGHUP", "DOOR.SYS"),
    ("at the title", "pty", "SIGTERM", "DOOR.SYS"),
    ("at the menu", "pty", "hang-up", "DOOR.SYS"),
    ("at the menu", "socket", "hang-up", "DOOR.SYS"),
    ("at the menu", "serial line", "hang-up", "DOOR.SYS"),
    ("at the menu", "pty", "SIGHUP", "DOOR.SYS"),
    ("at the menu", "pty", "SIGTERM", "DOOR.SYS"),
    ("at the menu", "pty", "hang-up", "door.sys"),
    ("in a question", "pty", "hang-up", "DOOR.SYS"),
    ("after an answer", "pty", "hang-up", "DOOR.SYS"),
    ("after an answer", "socket", "hang-up", "DOOR.SYS"),
    ("after an answer", "serial line", "hang-up", "DOOR.SYS"),
]


def start_on_a_serial_line(node):
    """The door without "/FD": the caller on a pty pair named by COM1, the sysop's console on
    the door's own terminal."""
    line = harness.Terminal()
    # The BBS keeps no copy of the line: the door opens it by the name in COM1.
    os.close(line._take_door_end())
    console = harness.Terminal(encoding="utf-8")
    door = node.start(args=(), stdio="local", terminal=console, env={"COM1": line.slave_name})
    door.terminal, door.console = line, console  # hangup() is the line's
    line._peers, console._peers = [console], [line]
    return door


class HangUps(unittest.TestCase):
    def written_back(self, node):
        self.assertTrue(node.was_written_back(), "DOOR.SYS not written back")
        remote_bbs.check_written_back(self, node, node.minutes_left_range(90))
        self.assertEqual(node.log_lines(), [])

    def test_a_hang_up_or_a_signal_at_any_moment(self):
        for moment, connection, how, drop_name in CASES:
            what = ", ".join([moment, connection, how] + [drop_name] * (drop_name != "DOOR.SYS"))
            with self.subTest(what):
                self.end_session(MOMENTS[moment], connection, how, drop_name, what)

    def end_session(self, moment, connection, how, drop_name, what):
        node = Node(extra=moment.files, drop_name=drop_name,
                    clock=harness.FakeClock(rate=moment.rate))
        files = sorted([p.name for p in node.door_dir.iterdir()] + ["TAVOLI.LOG"])
        if connection == "serial line":
            door = start_on_a_serial_line(node)
        else:
            door = node.start(stdio=connection)
        with door:
            moment.reach(door.terminal)
            if connection == "serial line":
                door.console.wait_for("ALICE CALLER", row=24)
            if how == "hang-up":
                remote_bbs.ends_within(self, door, door.hangup, what)
            else:
                remote_bbs.ends_within(self, door, lambda: door.signal(SIGNALS[how]), what)
            self.assertFalse(door.terminal.find("Thank you for using"), "no goodbye")
            if connection == "serial line":
                door.console.pump(0.2)
                self.assertEqual(door.console.find("Carrier lost ... Loading Test BBS"),
                                 (10, 20), door.console.dump())
        self.written_back(node)
        self.assertEqual(sorted(p.name for p in node.door_dir.iterdir()), files,
                         "no file added but the session log: no score is entered")
        self.assertEqual(sorted(p.name for p in node.node_dir.iterdir()), [drop_name])

    def test_the_idle_refresh_keeps_the_caller_and_a_hang_up_in_it_ends_the_door(self):
        """50 to 55 seconds after the caller's last key the door closes and re-opens its port,
        two seconds at a time. Two callers idle at the menu on sockets (no SIGHUP, only the
        end of the connection tells), on clocks that run ten times as fast: one caller hangs up
        52 seconds in, in the refresh, the other types once the refresh is over."""
        rate = 10
        staying = Node(clock=harness.FakeClock(rate=rate))
        leaving = Node(clock=harness.FakeClock(rate=rate))
        with staying.start(stdio="socket") as kept, leaving.start(stdio="socket") as gone:
            remote_bbs.to_menu(kept.terminal)
            remote_bbs.to_menu(gone.terminal)
            idle_from = time.monotonic()
            while time.monotonic() - idle_from < 52.0 / rate:
                kept.pump(0.05)
                gone.pump(0)
            remote_bbs.ends_within(self, gone, gone.hangup, "during the idle refresh, socket")
            self.written_back(leaving)
            while time.monotonic() - idle_from < 60.0 / rate:
                kept.pump(0.05)
            kept.terminal.send("x")
            kept.terminal.wait_for("is an Invalid selection!", row=19, timeout=5)
            kept.terminal.wait_for(remote_bbs.MENU, row=19)
            kept.terminal.send("q")
            kept.terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
            kept.terminal.send("\r")
            self.assertEqual(kept.wait(timeout=10), 0)
        remote_bbs.check_written_back(self, staying, staying.minutes_left_range(90))


if __name__ == "__main__":
    unittest.main()
