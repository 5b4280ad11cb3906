"""The door run by a BBS for a remote caller, and every way such a session ends.

The BBS writes a 52-line DOOR.SYS with LF line ends, starts `tavoli TAVOLI.CFG /FD` with the
caller's terminal on a pty (an emulator that answers the cursor-position request) and the
sysop's console on another (TAVOLI_CONSOLE). The caller plays set 1 right through and quits;
the exit code and the DOOR.SYS that comes back are checked line by line. Then, as a table of
cases: a terminal without ANSI, colour refused and accepted, the keyboard time-out and the time
limit (the door's clock moved on by minutes while the caller sits at a prompt), and a 32-line
DOOR.SYS. (Hang-ups and the BBS's signals are in test_remote_hangups.py.)
"""

import os
import pathlib
import re
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import remote_bbs  # noqa: E402
from remote_bbs import MENU, PRESS_ENTER, QUESTION, Node  # noqa: E402

DATA = harness.DATA


def idle_node(**options):
    """A node whose clock the test moves on (a clock that starts at the real time)."""
    return Node(clock=harness.FakeClock(start=None), **options)


def move_clock(node, caller, seconds):
    """Moves the door's clock on while the caller sits at a prompt. The door sleeps until its
    next check as the clock stood before, which may be minutes away: the caller's terminal then
    sends a zero byte, which the door takes as no key, so that it looks at the clock at once."""
    node.clock.jump(seconds)
    caller.send(b"\0")


def records(name):
    lines = pathlib.Path(DATA, name).read_bytes().decode("cp437").split("\r\n")[:-1]
    return [lines[i:i + 8] for i in range(0, len(lines), 8)]


def visible(markup):
    """A question-file line as the caller sees it: the colour-code characters removed."""
    return re.sub(r"[*%]*([@^|{}~`])(.*?)\1", r"\2", markup)


def goodbye_seen(terminal, centred=True):
    """The goodbye lines of EndSession("Y"), centred on an ANSI terminal, indented without."""
    terminal.wait_for("Thank you for using TAVOLIAN TRIVIA")
    terminal.wait_for("Please wait while Test BBS reloads.")
    thanks = terminal.find("Thank you for using TAVOLIAN TRIVIA")
    wait = terminal.find("Please wait while Test BBS reloads.")
    # "Thank YOU FOR USING TAVOLIAN TRIVIA" has 35 characters: (80 - 35) / 2 = 22.5 gives 22
    # blanks by hand; PrintText's centring gives column 22 (45 // 2).
    expected = 22 if centred else 23
    return thanks[1], wait[1], expected


class RemoteSession(unittest.TestCase):
    def test_a_caller_plays_a_set_and_quits(self):
        node = Node()
        os.chmod(node.drop_file, 0o640)
        console = harness.Terminal(encoding="utf-8")
        with node.start(console=console) as door:
            caller = door.terminal
            caller.wait_for_output(b"\x1b[6n")
            self.assertEqual(caller.wait_for("Tavolian Trivia v1.9 - Compiled 02/07/94")[0], 2)
            # The ANSI probe, answered at once, then the question of the character set.
            self.assertEqual(caller.cursor_requests, 2, "answered at the first request")
            remote_bbs.to_menu(caller)
            console.wait_for(MENU, row=19)
            self.assertIn("ALICE CALLER", console.row(24), "the status line of the caller")
            self.assertIn("TAVOLIAN TRIVIA 1.9", console.row(24))

            set_one = records("QUEST1.DAT")
            caller.send("1")
            for question in set_one:
                caller.wait_for(visible(question[0]), row=9)
                caller.wait_for(QUESTION, row=17)
                self.assertEqual(caller.row(12).strip(), visible(question[1]))
                caller.send(question[5].lower())
                caller.wait_for(visible(question[6]).strip(), row=17)
            caller.wait_for(MENU, row=19, timeout=15)
            console.wait_for(MENU, row=19)
            caller.send("q")
            caller.wait_for("TAVOLIAN TRIVIA Top Ten Scores", timeout=15)
            self.assertRegex(caller.row(4), r"1\. Alice Caller +%d$" % len(set_one))
            caller.wait_for(PRESS_ENTER, row=23)
            caller.send("\r")
            caller.wait_for_shown("Returning you to Test BBS ....")
            self.assertEqual(door.wait(timeout=20), 0)
            caller.wait_hung_up(timeout=1)

        remote_bbs.check_written_back(self, node, node.minutes_left_range(90))
        self.assertEqual(stat.S_IMODE(os.stat(node.drop_file).st_mode), 0o640,
                         "the permission bits survive the rewrite")
        self.assertEqual(node.leftovers(), [])
        self.assertEqual(node.log_lines(), [])

    def test_ways_a_session_ends(self):
        cases = [
            ("terminal without ANSI", self.no_ansi),
            ("colour refused", self.colour_refused),
            ("colour accepted", self.colour_accepted),
            ("keyboard time-out", self.keyboard_timeout),
            ("keyboard time-out at the menu", self.keyboard_timeout_at_the_menu),
            ("time limit", self.time_limit),
            ("32-line DOOR.SYS", self.short_door_sys),
        ]
        for name, case in cases:
            with self.subTest(name):
                case()

    def no_ansi(self):
        node = Node()
        terminal = harness.Terminal(answer_cursor_position=False)
        with node.start(terminal=terminal) as door:
            terminal.wait_for("Tavolian Trivia v1.9 - Compiled 02/07/94", timeout=15)
            self.assertEqual(terminal.cursor_requests, 2, "two attempts of the probe")
            terminal.wait_for(PRESS_ENTER)
            terminal.send("\r")
            # Form feeds instead of clearing: the screen scrolls, so look at the bytes.
            terminal.wait_for_output(b"The Realm of Tavolia presents", timeout=10)
            terminal.wait_until(lambda t: t.output.count(b"Press (ENTER) to Continue") == 2,
                                "the second Press (ENTER)")
            terminal.send("\r")
            # A form feed clears a plain terminal and homes its cursor; the emulator takes it
            # for a line feed, so the texts are looked for in the bytes.
            terminal.wait_for_output(b"\fThis Door requires ANSI.SYS compatibility!\r\n")
            terminal.wait_for_output(b"Returning you to Test BBS\r\n")
            thanks, wait, indent = goodbye_seen(terminal, centred=False)
            self.assertEqual((thanks, wait), (indent, indent), terminal.dump())
            self.assertEqual(door.wait(timeout=10), 0)
        tail = terminal.output[terminal.output.rfind(b"This Door requires"):]
        self.assertNotIn(b"\x1b", tail, "no ANSI sequences once ANSI was not found")
        remote_bbs.check_written_back(self, node, node.minutes_left_range(90))

    def colour_session(self, answer):
        lines = list(remote_bbs.DOOR_SYS_52)
        lines[19] = "NG"
        node = Node(door_sys=lines)
        door = node.start()
        caller = door.terminal
        caller.wait_for(PRESS_ENTER, row=23, timeout=15)
        caller.send("\r")
        caller.wait_for(PRESS_ENTER, row=23, timeout=10)
        caller.send("\r")
        self.assertEqual(caller.wait_for("You will need to be in Color Mode to play this game.")[0],
                         10)
        row, _ = caller.wait_for("Type Y to switch to Color or N to return to BBS [Y/n] >")
        self.assertEqual(row, 12)
        caller.send(answer)
        return node, door, caller

    def colour_refused(self):
        node, door, caller = self.colour_session("n")
        with door:
            thanks, wait, centre = goodbye_seen(caller)
            self.assertEqual((thanks, wait), (centre, centre), caller.dump())
            self.assertEqual(door.wait(timeout=10), 0)
        remote_bbs.check_written_back(self, node, node.minutes_left_range(90))
        self.assertEqual(node.written_back()[19], "NG")

    def colour_accepted(self):
        node, door, caller = self.colour_session("y")
        with door:
            caller.wait_for(MENU, row=19)
            caller.send("q")
            caller.wait_for(PRESS_ENTER, row=23, timeout=15)
            caller.send("\r")
            self.assertEqual(door.wait(timeout=10), 0)
        self.assertEqual(node.written_back()[19], "NG", "the BBS's graphics line unchanged")

    def keyboard_timeout(self):
        node = idle_node()
        with node.start() as door:
            caller = door.terminal
            caller.wait_for(PRESS_ENTER, row=23, timeout=15)
            move_clock(node, caller, 301)
            caller.wait_for("Keyboard timeout after 5.0 minutes . . .", timeout=10)
            self.assertIn(b"\a", caller.output[caller.output.rfind(b"Keyboard timeout"):])
            goodbye_seen(caller)
            self.assertEqual(door.wait(timeout=10), 0)
        # Five minutes passed on the door's clock, six when a minute began meanwhile.
        remote_bbs.check_written_back(self, node, [84, 85])

    def keyboard_timeout_at_the_menu(self):
        node = idle_node()
        with node.start() as door:
            caller = door.terminal
            remote_bbs.to_menu(caller)
            # The menu gives up after 160 seconds and asks again; the caller is let go at 300.
            move_clock(node, caller, 161)
            caller.wait_for("is an Invalid selection!", row=19, timeout=10)
            caller.wait_until(lambda t: "Invalid" not in t.row(19), "the menu asking again")
            self.assertTrue(door.alive(), door.describe())
            move_clock(node, caller, 140)
            caller.wait_for("Keyboard timeout after 5.0 minutes . . .", timeout=10)
            goodbye_seen(caller)
            self.assertEqual(door.wait(timeout=10), 0)
        # Five minutes of idleness and the way to the menu, a minute or two on this clock.
        remote_bbs.check_written_back(self, node, range(80, 86))

    def time_limit(self):
        lines = list(remote_bbs.DOOR_SYS_52)
        lines[remote_bbs.MINUTES_LINE - 1] = "2"
        node = idle_node(door_sys=lines)
        with node.start() as door:
            caller = door.terminal
            # Expired at the next minute of the clock, at the latest once it is moved on.
            caller.wait_for(PRESS_ENTER, row=23, timeout=15)
            move_clock(node, caller, 60)
            caller.wait_for("Sorry, but your time has expired!", timeout=15)
            self.assertIn(b"\a", caller.output[caller.output.rfind(b"Sorry, but"):])
            goodbye_seen(caller)
            self.assertEqual(door.wait(timeout=10), 0)
        self.assertIn(node.written_back()[remote_bbs.MINUTES_LINE - 1], ("0", "1"))

    def short_door_sys(self):
        node = Node(door_sys=remote_bbs.DOOR_SYS_32)
        with node.start() as door:
            remote_bbs.to_menu(door.terminal)
            door.terminal.send("q")
            door.terminal.wait_for(PRESS_ENTER, row=23, timeout=15)
            door.terminal.send("\r")
            self.assertEqual(door.wait(timeout=10), 0)
        got = node.written_back()
        self.assertEqual(len(got), 32)
        remote_bbs.check_written_back(self, node, node.minutes_left_range(90))


if __name__ == "__main__":
    unittest.main()
