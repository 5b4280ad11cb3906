"""Every drop-file family end to end: the BBS's files, a "/FD" caller session, the files after it.

Each case puts the BBS's files under bbs/ in a door directory, names the drop file in the door's
configuration file, runs the built door with "/FD" and the caller on a pty whose terminal answers
the cursor-position request, and plays a short session: title, ENTER, opening screen, ENTER, the
menu (answering Y when asked for colour), Q, the top ten, ENTER. In two PCBoard cases the sysop
presses keys at the menu (more time, a higher security level, the printer, the sysop-next mark)
on a console terminal, so that the PCBoard files have changes to take back. The door must end
with exit code 0 and leave every file under bbs/ exactly as the case expects: the written-back
drop file byte for byte, everything else (the DOOR.SYS beside USERINFO.DAT, GTUSER.BBS, the other
users' records, the caller log) unchanged, and no file added, removed or renamed. (The caller
log stays as it was: only a log-off writes it, and this game never logs the caller off.)
A write-back that cannot be done (a file the BBS made read-only) is reported in VELKOR.ERR, ends
with the run-time fault's exit code 4 and leaves every file as it was.

The clock shows in some fields (minutes left, minutes used, the time of the call). The door's
clock starts at a whole minute (harness.FakeClock); a run that crosses into the next minute on
it is repeated, so the door's minutes in the door are 0 and its clock minute is the start's; the
expected values are computed from that minute by the door's rules.

The text fixtures are those of the unit tests (tests/dropfile/fixtures/); the PCBoard files are
built here from the same field tables as tests/dropfile/pcboard_*_test.cpp.
"""

import dataclasses
import os
import pathlib
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from remote_bbs import Node  # noqa: E402

FIXTURES = pathlib.Path(__file__).resolve().parent.parent / "dropfile" / "fixtures"
TOP_TEN = "TAVOLIAN TRIVIA Top Ten Scores"
MENU = "Choose 1, 2, 3, H, or Q to Quit:"
COLOUR_QUESTION = "Type Y to switch to Color"


def fixture(name):
    return (FIXTURES / name).read_bytes()


def with_lines(text, changes, line_end=b"\r\n"):
    """The text file with the given lines (1-based) replaced."""
    lines = text.split(line_end)
    for number, line in changes.items():
        lines[number - 1] = line.encode("cp437")
    return line_end.join(lines)


# ---------------------------------------------------------------------------------------------
# PCBoard records, built as pcboard_test_files.h builds them.

def pattern(size, seed):
    """Bytes that no field holds, so that a byte the door moves shows."""
    return bytearray(0x80 + (seed + i * 7) % 96 for i in range(size))


def text(offset, value, size, pad=b" "):
    data = value.encode("cp437")[:size]
    return offset, data + pad * (size - len(data))


def int16(offset, value):
    return offset, (value & 0xFFFF).to_bytes(2, "little")


def int32(offset, value):
    return offset, (value & 0xFFFFFFFF).to_bytes(4, "little")


def byte(offset, value):
    return offset, bytes([value])


def record(size, seed, fields):
    return with_fields(pattern(size, seed), 0, fields)


def with_fields(data, base, fields):
    data = bytearray(data)
    for offset, value in fields:
        data[base + offset:base + offset + len(value)] = value
    return bytes(data)


def pcboard_dat(lines, line_end=b"\r\n", count=119):
    return b"".join((lines.get(n) or "setting %d" % n).encode("cp437") + line_end
                    for n in range(1, count + 1))


def dos_path(path):
    """A Linux path as a DOS BBS writes it: drive letter, upper case, backslashes."""
    return "C:" + str(path).upper().replace("/", "\\")


def day_number(year, month, day):
    """PCBoard's day number: 1 January 1900 is day 1, no leap day after February."""
    before = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334]
    return (year * 36525 - 69397500) // 100 + day + before[month - 1]


def log_line(line):
    return line.ljust(62).encode("cp437") + b"\r\n"


# John Doe on node 2, user record 2, at 9600 through a 38400 port; his sysop-next mark is blank
# and PCBOARD.DAT line 78 is -1, so the door shows "X" there (until the sysop's ALT-N).
JOHN_PCBOARD_SYS = [
    text(0, "-1", 2), text(2, " 0", 2), text(4, "-1", 2), text(6, " 0", 2), text(8, " ", 1),
    text(9, "-1", 2), text(11, "Y", 1), text(12, "A", 1), text(13, "38400", 5),
    text(18, "9600", 5), int16(23, 2), text(25, "JOHN", 15), text(40, "SECRET", 12),
    int16(52, 1260), int16(54, 7), text(56, "21:00", 5), int16(61, 60), int16(63, 512),
    text(65, "3", 1), text(80, "ENG", 4), text(84, "JOHN DOE", 25, b"\0"), int16(109, 53),
    byte(111, 2), text(125, "1", 1)]

USER_RECORD = [
    text(25, "SPRINGFIELD", 24), text(61, "555-1234", 13), text(74, "555-9876", 13, b"\0"),
    text(87, "940314", 6), text(98, "N", 1), text(99, "Z", 1), text(101, "940310", 6),
    byte(107, 100), int16(108, 42), byte(110, 23), int16(111, 5), int16(113, 17),
    text(123, "LIKES TRIVIA", 30), int16(183, 15), text(185, "991231", 6)]

# Jane Roe on node 1, user record 2, at 2400; her PCBOARD.SYS says no graphics.
JANE_PCBOARD_SYS = [
    text(0, "-1", 2), text(2, " 0", 2), text(4, "-1", 2), text(6, " 0", 2), text(8, " ", 1),
    text(9, " 0", 2), text(11, "N", 1), text(12, " ", 1), text(13, "38400", 5),
    text(18, "2400", 5), int16(23, 2), text(25, "JANE", 15), text(40, "NOT THIS", 12),
    int16(52, 1200), int16(54, 99), text(56, "20:00", 5), int16(61, 90), int16(63, 100),
    text(65, "0", 1), text(80, "ENG", 4), text(84, "NOT THIS EITHER", 25), int16(109, 80),
    byte(111, 1), text(125, "2", 1)]


def jane_users_sys(version):
    fields = [
        int16(0, version), byte(39, 0), text(40, "JANE ROE", 26, b"\0"),
        text(66, "SHELBYVILLE", 25, b"\0"), text(91, "HUSH", 13, b"\0"),
        text(104, "555-1111", 14), text(118, "555-2222", 14), int16(132, 34400),
        text(134, "20:15", 6), byte(140, 1), text(141, "Z", 1), int16(145, 120),
        int16(147, 300), byte(149, 24), int16(150, 8), int16(152, 9), int32(154, 123456),
        text(158, "QUIZ FAN", 31, b"\0"), int16(220, 40), int16(222, 0), int16(224, 77),
        int16(226, 88), int32(228, 100000), int32(232, -5), byte(236, 9), int32(250, 12),
        int32(254, 70000)]
    if version >= 1500:
        fields += [text(258, "1", 1), text(259, "QUIZMASTER", 26, b"\0")]
    return fields


# Her users-file record after the session: USERS.SYS's values replace the users file's own.
JANE_USER_RECORD_CHANGES = [
    text(25, "SHELBYVILLE", 24), text(61, "555-1111", 13), text(74, "555-2222", 13),
    text(98, "Y", 1), int16(108, 300), byte(110, 24), int16(111, 8),
    int16(113, 9), text(123, "QUIZ FAN", 30)]

EARLIER_CALLS = log_line("      Logged off from (OTHER DOOR)") + log_line(
    "05-13-95 (20:01) (2) ANN SMITH Off Normally") + log_line("*" * 62)


# ---------------------------------------------------------------------------------------------
# The cases

@dataclasses.dataclass
class Clock:
    """The minute the whole session ran in."""
    minute: int  # of the day
    hhmm: str


@dataclasses.dataclass
class Case:
    name: str
    files: object  # function(bbs) -> {path under bbs/: bytes}, the BBS's files before the session
    drop_file: str  # path under bbs/ as the configuration names it
    expected: object  # function(files before, clock) -> the files under bbs/ after the session
    config_lines: tuple = ()  # configuration lines after the first four
    colour_question: bool = False  # the drop file says no graphics: the game asks for colour
    status_flag: str = ""  # what the sysop's status line shows at row 24, column 74
    # At the menu the sysop presses each key and waits until the console shows the text at
    # (row, column): the changes the PCBoard files must take back.
    sysop_keys: tuple = ()

    @property
    def console(self):
        return bool(self.status_flag or self.sysop_keys)


def changed(path, new):
    """The files as they were, with path holding new(clock)."""
    return lambda files, clock: dict(files, **{path: new(clock)})


def unchanged(files, clock):
    return dict(files)


def minutes_used(clock, logon_minute):
    return (clock.minute - logon_minute) % 1440


def door_sys_99999_lf():
    return with_lines(fixture("door_sys_32_local.txt"), {1: "COM1:"}, b"\n")


def pcboard_files(bbs, node, pcboard_sys, users_sys=None, line_78="0"):
    """A PCBoard node: PCBOARD.SYS (and USERS.SYS) with PCBOARD.DAT, users file, caller log."""
    files = {
        node + "/pcboard.sys": pcboard_sys,
        node + "/PCBOARD.DAT": pcboard_dat({29: dos_path(bbs / "users"),
                                            30: dos_path(bbs / "CALLER"),
                                            78: line_78, 90: "-1"}),
        "users": record(400, 1, []) + record(400, 2, USER_RECORD) + record(400, 3, []),
        "caller" + node[-1]: EARLIER_CALLS,
    }
    if users_sys is not None:
        files[node + "/users.sys"] = users_sys
    return files


# The sysop gives 5 minutes, raises the security level by one and switches the printer on; the
# help line that F3 shows goes again with HOME.
def sysop_keys(minutes_left, security, next_flag=None):
    keys = [("UP", 25, 71, "%3d" % (minutes_left + 5)),
            ("RIGHT", 25, 15, "Sec(0)=%d" % (security + 1)),
            ("F3", 25, 3, "F3=Print[Y]"), ("HOME", 25, 60, "HOME=Help")]
    if next_flag:
        keys.append(("ALT-N", 24, 74, next_flag))  # the sysop wants the node next
    return tuple(keys)


def expect_john(files, clock):
    """The sysop's keys, and at 8 the blank mark that PCBOARD.DAT made X and ALT-N made N."""
    after = dict(files)
    after["node2/pcboard.sys"] = with_fields(files["node2/pcboard.sys"], 0, [
        text(2, "-1", 2), text(8, "N", 1), int16(54, minutes_used(clock, 1260)),
        int16(109, 53 + 5)])
    after["users"] = with_fields(files["users"], 400, [byte(107, 101)])
    return after


def jane_files(version, size, pcboard_sys_tail):
    return lambda bbs: pcboard_files(
        bbs, "node1", record(128, 0, JANE_PCBOARD_SYS) + pcboard_sys_tail,
        record(size, 5, jane_users_sys(version)))


def expect_jane(files, clock, sysop=False):
    """USERS.SYS marked updated, with the time of the call and the users file's expiry date;
    the users file takes her record from USERS.SYS."""
    adjust = -5 if sysop else 0
    security = 120 + (1 if sysop else 0)
    after = dict(files)
    after["node1/users.sys"] = with_fields(files["node1/users.sys"], 0, [
        byte(39, 1), text(134, clock.hhmm, 6), int16(145, security), int16(220, 40 + adjust),
        int16(222, day_number(1999, 12, 31))])
    after["node1/pcboard.sys"] = with_fields(files["node1/pcboard.sys"], 0, [
        text(2, "-1" if sysop else " 0", 2), int16(54, minutes_used(clock, 1200)),
        int16(109, 80 - adjust)])
    after["users"] = with_fields(files["users"], 400,
                                 JANE_USER_RECORD_CHANGES + [byte(107, security)])
    return after


def expect_jane_and_sysop(files, clock):
    return expect_jane(files, clock, sysop=True)


def gtuser_files(bbs):
    """Logged on in the minute the door's clock starts, so that the minutes left do not depend
    on the time of day."""
    logon = harness.WHOLE_MINUTE[11:16]
    line = "a JOHN DOE 12 2400,14400 ANSI 05-10-95 60 90 SY %s\r\n" % logon
    return {"node3/GTUSER.BBS": line.encode("cp437")}


def text_file(path, name):
    return lambda bbs: {path: fixture(name)}


CASES = [
    Case("DOOR.SYS of 52 lines",
         text_file("node1/DOOR.SYS", "door_sys_52.txt"), "node1/DOOR.SYS",
         changed("node1/DOOR.SYS", lambda clock: with_lines(
             fixture("door_sys_52.expected"), {19: "90"}))),
    Case("door.sys in lower case, LF line ends, 99999 minutes left",
         lambda bbs: {"node1/door.sys": door_sys_99999_lf()}, "NODE1/DOOR.SYS",
         changed("node1/door.sys", lambda clock: with_lines(
             fixture("door_sys_32_local.expected"), {1: "COM1:", 19: "32767"})),
         colour_question=True),
    Case("CALLINFO.BBS",
         text_file("node1/CALLINFO.BBS", "callinfo_bbs.txt"), "node1/CALLINFO.BBS",
         changed("node1/CALLINFO.BBS", lambda clock: with_lines(
             fixture("callinfo_bbs.expected"),
             {5: "45", 9: str(minutes_used(clock, 20 * 60 + 15))}))),
    Case("DORINFO1.DEF",
         text_file("node1/DORINFO1.DEF", "dorinfo2_def.txt"), "node1/DORINFO1.DEF",
         changed("node1/DORINFO1.DEF", lambda clock: with_lines(
             fixture("dorinfo2_def.expected"), {12: " 60"}))),
    Case("dorinfo3.def in lower case with a bare speed",
         text_file("node3/dorinfo3.def", "dorinfo3_def.txt"), "node3/DORINFO3.DEF",
         changed("node3/dorinfo3.def", lambda clock: with_lines(
             fixture("dorinfo3_def.expected"), {12: " 30"}))),
    Case("SFDOORS.DAT with LF line ends",
         text_file("node4/SFDOORS.DAT", "sfdoors_dat.txt"), "node4/SFDOORS.DAT",
         changed("node4/SFDOORS.DAT", lambda clock: with_lines(
             fixture("sfdoors_dat.expected"), {7: "45"}))),
    Case("USERINFO.DAT with its DOOR.SYS",
         lambda bbs: {"node1/USERINFO.DAT": fixture("userinfo_dat.txt"),
                      "node1/DOOR.SYS": fixture("door_sys_52.txt")}, "node1/USERINFO.DAT",
         changed("node1/USERINFO.DAT", lambda clock: with_lines(
             fixture("userinfo_dat.expected"), {8: "50"}))),
    Case("GTUSER.BBS, read only", gtuser_files, "node3/GTUSER.BBS", unchanged,
         config_lines=("2", "3")),
    Case("TRIBBS.SYS with an untrimmed 0 for the speed",
         text_file("node2/TRIBBS.SYS", "tribbs_sys.txt"), "node2/TRIBBS.SYS",
         changed("node2/TRIBBS.SYS", lambda clock: with_lines(
             fixture("tribbs_sys.expected"), {7: "60"})),
         colour_question=True),
    Case("PCBOARD.SYS of 148 bytes with PCBOARD.DAT, users file and caller log",
         lambda bbs: pcboard_files(bbs, "node2", record(128, 0, JOHN_PCBOARD_SYS)
                                   + b"NEWER BBS DATA, MORE", line_78="-1"),
         "node2/PCBOARD.SYS", expect_john, status_flag="X",
         sysop_keys=sysop_keys(53, 100, next_flag="N")),
    Case("USERS.SYS version 1450 (258 bytes) with PCBOARD.SYS of 128 bytes",
         jane_files(1450, 258, b""), "node1/USERS.SYS", expect_jane, colour_question=True),
    Case("USERS.SYS version 1500 (285 bytes and more) with PCBOARD.SYS of 144 bytes",
         jane_files(1500, 300, b"NEWER BBS DATA.."), "node1/USERS.SYS", expect_jane_and_sysop,
         colour_question=True, sysop_keys=sysop_keys(80, 120)),
]


# ---------------------------------------------------------------------------------------------
# Running a session

def snapshot(directory):
    """Every file under the directory with its bytes."""
    return {str(path.relative_to(directory)): path.read_bytes()
            for path in sorted(directory.rglob("*")) if path.is_file()}


def play_short_session(test, door, case):
    caller = door.terminal
    caller.wait_for("Tavolian Trivia v1.9 - Compiled 02/07/94", row=2, timeout=20)
    test.assertGreater(caller.cursor_requests, 0, "the door asks for the cursor position")
    caller.wait_for("Press (ENTER) to Continue", row=23)
    caller.send("\r")
    caller.wait_for("The Realm of Tavolia presents", timeout=15)
    caller.wait_for("Press (ENTER) to Continue", row=23)
    caller.send("\r")
    if case.colour_question:
        caller.wait_for(COLOUR_QUESTION, timeout=15)
        caller.send("Y")
    caller.wait_for(MENU, row=19, timeout=15)
    for key, row, column, shown in case.sysop_keys:
        door.console.send(harness.XTERM_KEYS[key])
        door.console.wait_until(
            lambda t: t.row(row)[column - 1:column - 1 + len(shown)] == shown,
            "%r at row %d, column %d after %s" % (shown, row, column, key), timeout=10)
    caller.send("Q")
    caller.wait_for(TOP_TEN, timeout=20)
    caller.wait_for("Press (ENTER) to Continue", row=23)
    caller.send("\r")
    caller.wait_for_shown("Returning you to Test BBS", timeout=15)
    return door.wait(timeout=20)


def differences(actual, expected):
    """The offsets at which two byte strings differ, for a failure message a person can read."""
    notes = [] if len(actual) == len(expected) else [
        "%d bytes instead of %d" % (len(actual), len(expected))]
    notes += ["offset %d: %r instead of %r" % (i, actual[i:i + 1], expected[i:i + 1])
              for i in range(min(len(actual), len(expected))) if actual[i] != expected[i]]
    return "; ".join(notes[:12])


# A write-back that cannot be done: the case's session with one file made read-only by the BBS.
# The door reports the fault (error number 70 at the writer's checkpoint) and every file stays as
# it was, also those it could have written.
FAILED_WRITE_BACKS = [
    ("read-only DOOR.SYS", CASES[0], "node1/DOOR.SYS", 9919),
    ("read-only users file in a USERS.SYS session", CASES[-1], "users", 9935),
]


class DropFileFamilies(unittest.TestCase):
    def run_session(self, case, read_only=None):
        """One session in a fresh door directory: the door directory, the files under bbs/
        before and after it, and whether the door's clock stayed in its first minute."""
        node = Node(door_sys=None, configuration=False)
        bbs = node.door_dir / "bbs"
        for name, contents in case.files(bbs).items():
            (bbs / name).parent.mkdir(parents=True, exist_ok=True)
            (bbs / name).write_bytes(contents)
        if read_only:
            (bbs / read_only).chmod(0o444)
        before = snapshot(bbs)
        node.write_config(bbs / case.drop_file, case.config_lines)

        console = harness.Terminal(encoding="utf-8") if case.console else None
        with node.start(console=console) as door:
            if case.status_flag:
                console.wait_until(lambda t: t.row(24)[73:74] == case.status_flag,
                                   "%r on the status line" % case.status_flag, timeout=20)
            code = 4 if read_only else 0  # a write-back that fails is a run-time fault
            self.assertEqual(play_short_session(self, door, case), code, door.describe())
        one_minute = node.clock.minute_of_day() == node.started_minute
        return node.door_dir, before, snapshot(bbs), one_minute

    def test_every_family_is_read_played_and_written_back(self):
        start = time.strptime(harness.WHOLE_MINUTE, "%Y-%m-%d %H:%M:%S")
        clock = Clock(start.tm_hour * 60 + start.tm_min, time.strftime("%H:%M", start))
        for case in CASES:
            with self.subTest(case.name):
                for _ in range(3):
                    door_dir, before, after, one_minute = self.run_session(case)
                    if one_minute:
                        break
                else:
                    self.fail("every run crossed a minute boundary")
                expected = case.expected(before, clock)
                self.assertFalse((door_dir / "VELKOR.ERR").exists())
                self.assertEqual(sorted(after), sorted(expected), "the files under bbs/")
                for path, contents in expected.items():
                    self.assertTrue(after[path] == contents,
                                    "%s: %s" % (path, differences(after[path], contents)))

    def test_a_write_back_that_fails_is_reported_and_changes_no_file(self):
        for name, case, read_only, checkpoint in FAILED_WRITE_BACKS:
            with self.subTest(name):
                door_dir, before, after, _ = self.run_session(case, read_only)
                self.assertEqual(after, before)
                self.assertEqual(os.stat(door_dir / "bbs" / read_only).st_mode & 0o777, 0o444)
                log = (door_dir / "VELKOR.ERR").read_bytes().decode("cp437")
                self.assertRegex(log, r"^Velkor: ERROR #  70  in Line %d  ON \d\d-\d\d-\d{4} "
                                      r"AT \d\d:\d\d:\d\d\r\n$" % checkpoint)


if __name__ == "__main__":
    unittest.main()
