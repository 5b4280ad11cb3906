"""The command lines that ask for no session, and local terminals that cannot show the game.

--help, -h and /? print the usage text, --version the version; with no arguments the usage text
goes to standard error with exit code 2. A LOCAL session on a terminal without TERM, with
TERM=dumb, or whose terminal description has no cursor addressing (one made with tic) is
refused with a message and exit code 1.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def run_plain(args):
    return subprocess.run([harness.BINARY] + args, capture_output=True, timeout=10)


class CommandLine(unittest.TestCase):
    def test_help_version_and_no_arguments(self):
        for args in (["--help"], ["-h"], ["/?"]):
            with self.subTest(args[0]):
                done = run_plain(args)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stderr, b"")
                usage = done.stdout.decode()
                self.assertTrue(usage.startswith(
                    "Usage: tavoli CONFIG-FILE [/FD | /CONNECT:[HOST:]PORT [/TELNET]] [/RAW]\n"
                    "              [/UTF8 | /CP437]\n"), usage)
                for word in ("/FD ", "/CONNECT:", "/TELNET ", "/RAW ", "/UTF8 ", "/CP437 ",
                             "LOCAL ", "--version"):
                    self.assertIn(word, usage)
        done = run_plain(["--version"])
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (0, b"Tavolian Trivia 1.9\n", b""))
        done = run_plain([])
        self.assertEqual((done.returncode, done.stdout), (2, b""))
        self.assertEqual(done.stderr, run_plain(["--help"]).stdout)

    def test_a_local_terminal_that_cannot_show_the_game_is_refused(self):
        terminfo = tempfile.mkdtemp(prefix="tavoli-terminfo-")
        self.addCleanup(shutil.rmtree, terminfo, True)
        source = os.path.join(terminfo, "nocup.src")
        with open(source, "w") as entry:
            entry.write("nocup|a terminal without cursor addressing,\n"
                        "\tam, cols#80, lines#25, bel=^G, clear=\\E[H\\E[J, cr=\\r, cud1=\\n,\n")
        cases = [
            ("TERM unset", ["env", "-u", "TERM"], {},
             "The local screen cannot show the game on a terminal without TERM: set TERM to "
             "the terminal's type, for example xterm-256color."),
            ("TERM=dumb", ["env", "TERM=dumb"], {},
             "The local screen cannot show the game on TERM=dumb: set TERM to the terminal's "
             "type, for example xterm-256color."),
        ]
        if shutil.which("tic"):
            subprocess.run(["tic", "-o", terminfo, source], check=True)
            cases.append(("no cursor addressing", ["env", "TERM=nocup"], {"TERMINFO": terminfo},
                          "The local screen cannot show the game on TERM=nocup: its terminal "
                          "description has no cursor addressing."))
        for name, wrapper, env, message in cases:
            with self.subTest(name):
                door_dir = harness.make_door_dir()
                saved, harness.BINARY = harness.BINARY, "/usr/bin/env"
                try:
                    args = wrapper[1:] + [saved, "LOCAL"]
                    with harness.run(args, door_dir, stdio="local", env=env) as door:
                        self.assertEqual(door.wait(), 3, door.describe())
                        door.terminal.pump(0.1)
                        self.assertIn(message, door.terminal.text().replace("\n", ""))
                finally:
                    harness.BINARY = saved
                self.assertEqual(sorted(os.listdir(door_dir)), sorted(os.listdir(harness.DATA)),
                                 "nothing written")


if __name__ == "__main__":
    unittest.main()
