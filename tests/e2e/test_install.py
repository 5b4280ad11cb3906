"""What a sysop installs, and the door directory they make from it.

`cmake --install` of the built tree into a fresh prefix lays out the Debian games tree; the
installed program finds its shipped files by itself and `tavoli --setup DIR` fills a door
directory from them without ever overwriting a file. The Debian package made with CPack passes
lintian and, installed with dpkg into a scratch root, lives through a whole sysop's story:
setup, an edited question file, a game played, an upgrade, a removal and a purge, after which
the edit and the score are still there. Runs as root in CI on a fresh Debian machine
(tools/install-deps brings dpkg-dev and lintian).

The build directory is TAVOLI_BUILD_DIR, else the directory holding TAVOLI_BINARY."""

import gzip
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

BINARY = pathlib.Path(os.environ["TAVOLI_BINARY"])
BUILD = pathlib.Path(os.environ.get("TAVOLI_BUILD_DIR", BINARY.parent))
DATA = pathlib.Path(os.environ["TAVOLI_DATA"])
SOURCE = DATA.parent
CMAKE = shutil.which("cmake")
SHIPPED = sorted([p.name for p in DATA.iterdir()] + ["TAVOLI.CFG.sample"])

# The sysop's own set: one question, so that a game is quickly played.
OWN_QUESTIONS = ("Which river flows through the capital of Tavolia?\r\n"
                 "`A`) The Vesk\r\n~B~) The Orlin\r\n@C@) The Dray\r\n|D|) The Maun\r\n"
                 "C\r\n{Right!{ The Dray.\r\nNo, it is the Dray.\r\n").encode("cp437")


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)


def files_under(root):
    return sorted(str(p.relative_to(root)) for p in root.rglob("*") if p.is_file())


def shipped_bytes(name):
    return (SOURCE / "packaging" / name).read_bytes() if name.endswith(".sample") \
        else (DATA / name).read_bytes()


def setup(program, door, **kwargs):
    return run([program, "--setup", door], **kwargs)


def added_and_kept(output):
    added = re.findall(r"^  added  (\S+)$", output, re.M)
    kept = re.findall(r"^  kept   (\S+) \(already there, left as it is\)$", output, re.M)
    return added, kept


def check_games_tree(test, prefix):
    """The program, the shipped files, the manual page and the documentation under prefix."""
    program = prefix / "games" / "tavoli"
    test.assertTrue(os.access(program, os.X_OK))
    sections = run(["readelf", "-S", "-W", program], check=True).stdout
    test.assertFalse(".symtab" in sections, "the program is not stripped")
    test.assertFalse(".debug_" in sections, "the program keeps its debugging information")

    data = prefix / "share" / "games" / "tavoli"
    test.assertEqual(files_under(data), SHIPPED)
    for name in SHIPPED:
        test.assertEqual((data / name).read_bytes(), shipped_bytes(name), name)
    lines = re.split(r"\r?\n", (data / "TAVOLI.CFG.sample").read_text("cp437"))
    test.assertEqual(lines[-1], "", "the sample's last line has no line end")
    test.assertEqual(len(lines[:-1]), 4, lines)
    test.assertTrue(lines[0].upper().endswith("DOOR.SYS"), lines[0])

    man = prefix / "share" / "man" / "man6" / "tavoli.6.gz"
    test.assertEqual(gzip.decompress(man.read_bytes()),
                     (SOURCE / "docs" / "tavoli.6").read_bytes())
    docs = prefix / "share" / "doc" / "tavoli"
    test.assertIn("Expat", (docs / "copyright").read_text())
    test.assertEqual(gzip.decompress((docs / "changelog.gz").read_bytes()),
                     (SOURCE / "CHANGELOG.md").read_bytes())
    test.assertTrue((docs / "changelog.Debian.gz").exists())
    test.assertTrue((docs / "bbs-setup.md").exists())
    return program


class Installed(unittest.TestCase):
    """A tree laid out under a prefix, as `cmake --install` and the package make it."""

    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-install-"))
        self.addCleanup(shutil.rmtree, self.tmp)

    def test_install_lays_out_the_games_tree_and_the_program_finds_its_files(self):
        prefix = self.tmp / "usr" / "local"  # folders that do not exist yet are made
        result = run([CMAKE, "--install", BUILD, "--prefix", prefix])
        self.assertEqual(result.returncode, 0, result.stderr)
        program = check_games_tree(self, prefix)
        self.assertEqual(sorted(p.name for p in prefix.iterdir()), ["games", "share"])

        door = self.tmp / "srv" / "bbs" / "tavoli"
        result = setup(program, door, env={k: v for k, v in os.environ.items()
                                           if k != "TAVOLI_DATA_DIR"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("from the shipped files in %s" % (prefix / "share/games/tavoli"),
                      result.stdout)
        self.assertEqual(files_under(door), SHIPPED)

    def test_unwritable_prefix_is_refused_before_anything_is_written(self):
        locked = self.tmp / "locked"
        locked.mkdir(mode=0o555)
        self.addCleanup(locked.chmod, 0o755)
        demote = {}
        if os.geteuid() == 0:  # root writes anywhere: install as nobody
            self.tmp.chmod(0o755)
            demote = {"user": "nobody", "group": "nogroup", "extra_groups": []}
        for prefix, named in [(locked, locked), (locked / "usr" / "local", locked)]:
            with self.subTest(prefix=prefix):
                result = run([CMAKE, "--install", BUILD, "--prefix", prefix], **demote)
                self.assertNotEqual(result.returncode, 0)
                message = " ".join(result.stderr.split())
                self.assertIn("Cannot install Tavolian Trivia into %s: %s is not a directory "
                              "you may write to." % (prefix, named), message)
                self.assertEqual(list(locked.iterdir()), [])


class SetUp(unittest.TestCase):
    """`tavoli --setup DIR` with the shipped files given by TAVOLI_DATA_DIR."""

    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-setup-"))
        self.addCleanup(shutil.rmtree, self.tmp)
        self.shipped = self.tmp / "shipped"
        shutil.copytree(DATA, self.shipped)
        shutil.copy(SOURCE / "packaging" / "TAVOLI.CFG.sample", self.shipped)
        self.env = dict(os.environ, TAVOLI_DATA_DIR=str(self.shipped))

    def test_fills_a_new_directory_and_then_keeps_every_file(self):
        door = self.tmp / "doors" / "tavoli"
        first = setup(BINARY, door, env=self.env)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(added_and_kept(first.stdout), (SHIPPED, []))
        self.assertIn("%d added, 0 kept." % len(SHIPPED), first.stdout)
        for name in SHIPPED:
            self.assertEqual((door / name).read_bytes(), shipped_bytes(name), name)
        steps = first.stdout[first.stdout.index("Next steps:"):]
        self.assertIn("cp %s/TAVOLI.CFG.sample %s/TAVOLI.CFG" % (door, door), steps)
        self.assertIn("chown -R USER: %s" % door, steps)
        self.assertIn("%s/TAVOLI.CFG /FD" % door, steps)

        (door / "TAVOLI.CFG").write_bytes(b"/bbs/DOOR.SYS\r\nB\r\nC\r\nD\r\n")
        again = setup(BINARY, door, env=self.env)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(added_and_kept(again.stdout), ([], SHIPPED))
        self.assertIn("Check %s/TAVOLI.CFG" % door, again.stdout)
        self.assertNotIn("cp ", again.stdout)

    def test_a_file_of_the_sysop_is_never_overwritten_whatever_its_case(self):
        door = self.tmp / "door"
        door.mkdir()
        (door / "quest1.dat").write_bytes(OWN_QUESTIONS)  # as an old copy spelt it
        (door / "MENU.DAT").write_bytes(b"my menu\r\n")
        (door / "Q.DAT").symlink_to(self.tmp / "elsewhere")  # a link, even a dangling one
        result = setup(BINARY, door, env=self.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        added, kept = added_and_kept(result.stdout)
        self.assertEqual(kept, ["MENU.DAT", "Q.DAT", "quest1.dat"])
        self.assertEqual(added, [n for n in SHIPPED if n not in ("MENU.DAT", "Q.DAT", "QUEST1.DAT")])
        self.assertEqual((door / "quest1.dat").read_bytes(), OWN_QUESTIONS)
        self.assertEqual((door / "MENU.DAT").read_bytes(), b"my menu\r\n")
        self.assertFalse((door / "QUEST1.DAT").exists(),
                         "a shipped QUEST1.DAT beside it would hide the sysop's quest1.dat")
        self.assertTrue((door / "Q.DAT").is_symlink())
        self.assertFalse((self.tmp / "elsewhere").exists())

    def test_failures_name_the_directory_and_end_with_the_configuration_error_code(self):
        unwritable = self.tmp / "locked"
        unwritable.mkdir(mode=0o555)
        self.addCleanup(unwritable.chmod, 0o755)
        demote = {}
        if os.geteuid() == 0:  # root writes anywhere: run as nobody
            self.tmp.chmod(0o755)
            demote = {"user": "nobody", "group": "nogroup", "extra_groups": []}
        cases = [
            ("no shipped files", self.tmp / "door", dict(self.env, TAVOLI_DATA_DIR="/nowhere"),
             "the shipped files are not in /nowhere (set TAVOLI_DATA_DIR"),
            ("a directory that cannot be made", unwritable / "door", self.env,
             "cannot make the door directory %s/door: Permission denied" % unwritable),
            ("a directory that cannot be written", unwritable, self.env,
             "could not copy %d of the files into %s (first: 1.DAT: Permission denied)"
             % (len(SHIPPED), unwritable)),
            ("a file in the way", self.shipped / "1.DAT", self.env,
             "cannot make the door directory %s" % (self.shipped / "1.DAT")),
        ]
        for what, door, env, message in cases:
            with self.subTest(what):
                result = setup(BINARY, door, env=env, **demote)
                self.assertEqual(result.returncode, 3, result.stdout + result.stderr)
                self.assertIn("tavoli: " + message, result.stderr)
                self.assertNotIn("Next steps", result.stdout)
        self.assertEqual(list(unwritable.iterdir()), [])

        result = run([BINARY, "--setup"], env=self.env)
        self.assertEqual((result.returncode, result.stderr), (2, "Usage: tavoli --setup DIR\n"))


@unittest.skipUnless(shutil.which("cpack") and shutil.which("dpkg") and
                     shutil.which("dpkg-shlibdeps"), "needs cpack, dpkg and dpkg-dev")
@unittest.skipUnless(os.geteuid() == 0, "dpkg installs as root only")
class DebianPackage(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-deb-"))
        self.addCleanup(shutil.rmtree, self.tmp)

    def package(self, release):
        out = self.tmp / ("package-%d" % release)
        result = run(["cpack", "-G", "DEB", "--config", BUILD / "CPackConfig.cmake", "-B", out,
                      "-D", "CPACK_DEBIAN_PACKAGE_RELEASE=%d" % release])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        [deb] = out.glob("*.deb")
        return deb

    def dpkg(self, root, *args):
        result = run(["dpkg", "--root", root, "--force-depends"] + list(args))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def play_one_question(self, program, door):
        """A local game with the installed program: the sysop's own question, answered right."""
        with mock.patch.object(harness, "BINARY", str(program)), \
                harness.run(["LOCAL"], door, stdio="local", clock=harness.FakeClock()) as game:
            screen = game.terminal
            screen.wait_for("Press (ENTER) to Continue", row=23)
            screen.send("\r")
            screen.wait_for("The Realm of Tavolia presents")
            screen.send("\r")
            screen.wait_for("Choose 1, 2, 3, H, or Q to Quit:")
            screen.send("1")
            screen.wait_for("Which river flows through the capital of Tavolia?", row=9)
            screen.send("c")
            screen.wait_for("Choose 1, 2, 3, H, or Q to Quit:", timeout=15)
            screen.send("q")
            screen.wait_for("TAVOLIAN TRIVIA Top Ten Scores", timeout=15)
            screen.wait_for("Press (ENTER) to Continue", row=23)
            screen.send("\r")
            self.assertEqual(game.wait(timeout=20), 0)

    def test_lintian_finds_no_error(self):
        lintian = shutil.which("lintian")
        if lintian is None:
            self.skipTest("needs lintian")
        deb = self.package(1)
        result = run([lintian, "--no-tag-display-limit", deb])
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], result.stdout)

        fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Section", "Maintainer",
                      "Depends"], check=True).stdout
        self.assertIn("Package: tavoli\n", fields)
        self.assertRegex(fields, r"Version: \d+\.\d+-1\n")
        self.assertIn("Section: games\n", fields)
        self.assertRegex(fields, r"Maintainer: .+ <[^@ ]+@[^@ ]+\.[a-z]+>\n")
        self.assertRegex(fields, r"Depends: .*libncursesw6")

    def test_upgrade_and_removal_keep_the_sysops_questions_and_scores(self):
        root = self.tmp / "root"
        for folder in ("info", "updates", "triggers"):
            (root / "var/lib/dpkg" / folder).mkdir(parents=True)
        (root / "var/lib/dpkg/status").touch()
        first, second = self.package(1), self.package(2)

        self.dpkg(root, "-i", first)
        program = check_games_tree(self, root / "usr")
        if shutil.which("man"):
            where = run(["man", "-M", root / "usr/share/man", "-w", "tavoli"])
            self.assertEqual(where.stdout.strip(), str(root / "usr/share/man/man6/tavoli.6.gz"))

        door = root / "srv" / "bbs" / "tavoli"
        made = setup(program, door)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(added_and_kept(made.stdout), (SHIPPED, []))
        (door / "QUEST1.DAT").write_bytes(OWN_QUESTIONS)
        self.play_one_question(program, door)
        scores = (door / "TAVOLI.BUL").read_bytes()
        self.assertIn(b" 1 ,Sysop\r\n", scores)
        door_files = {name: (door / name).read_bytes() for name in files_under(door)}

        self.dpkg(root, "-i", second)  # an upgrade: 1.9-1 to 1.9-2
        self.dpkg(root, "-i", second)  # and a reinstall of the same version
        again = setup(program, door)
        self.assertEqual(added_and_kept(again.stdout), ([], SHIPPED))
        self.dpkg(root, "--remove", "tavoli")
        self.dpkg(root, "--purge", "tavoli")

        self.assertFalse((root / "usr/games/tavoli").exists())
        self.assertFalse((root / "usr/share/games/tavoli").exists())
        self.assertEqual({name: (door / name).read_bytes() for name in files_under(door)},
                         door_files)
        self.assertEqual((door / "QUEST1.DAT").read_bytes(), OWN_QUESTIONS)


if __name__ == "__main__":
    unittest.main()
