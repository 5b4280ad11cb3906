"""The door directory a sysop installs: `cmake --install` of the built tree into a fresh prefix,
and the Debian package made from it with CPack (when cpack and dpkg-deb are at hand).

The build directory is TAVOLI_BUILD_DIR, else the directory holding TAVOLI_BINARY."""

import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

BINARY = pathlib.Path(os.environ["TAVOLI_BINARY"])
BUILD = pathlib.Path(os.environ.get("TAVOLI_BUILD_DIR", BINARY.parent))
DATA = pathlib.Path(os.environ["TAVOLI_DATA"])
MAN_PAGE = DATA.parent / "docs" / "tavoli.6"
CMAKE = shutil.which("cmake")


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)


def files_under(root):
    return sorted(str(p.relative_to(root)) for p in root.rglob("*") if p.is_file())


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue((BUILD / "cmake_install.cmake").exists(), "no build tree at %s" % BUILD)
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="tavoli-install-"))
        self.addCleanup(shutil.rmtree, self.tmp)

    def install(self, prefix, **kwargs):
        return run([CMAKE, "--install", BUILD, "--prefix", prefix], **kwargs)

    def check_door_dir(self, door):
        expected = sorted([p.name for p in DATA.iterdir()] + ["TAVOLI.CFG.sample", "tavoli"])
        if MAN_PAGE.exists():
            expected.append("share/man/man6/tavoli.6")
            self.assertEqual((door / "share/man/man6/tavoli.6").read_bytes(),
                             MAN_PAGE.read_bytes())
        self.assertEqual(files_under(door), sorted(expected))
        for data_file in DATA.iterdir():
            self.assertEqual((door / data_file.name).read_bytes(), data_file.read_bytes(),
                             data_file.name)

        program = door / "tavoli"
        self.assertTrue(os.access(program, os.X_OK))
        sections = run(["readelf", "-S", "-W", program], check=True).stdout
        self.assertFalse(".symtab" in sections, "the program is not stripped")
        self.assertFalse(".debug_" in sections, "the program keeps its debugging information")

        lines = re.split(r"\r?\n", (door / "TAVOLI.CFG.sample").read_text("cp437"))
        self.assertEqual(lines[-1], "", "the sample's last line has no line end")
        self.assertEqual(len(lines[:-1]), 4, lines)
        self.assertTrue(all(line.strip() for line in lines[:-1]), lines)
        self.assertTrue(lines[0].upper().endswith("DOOR.SYS"), lines[0])

    def test_install_lays_out_a_door_directory(self):
        door = self.tmp / "doors" / "tavoli"  # folders that do not exist yet are made
        result = self.install(door)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.check_door_dir(door)

    def test_unwritable_prefix_is_refused_before_anything_is_written(self):
        locked = self.tmp / "locked"
        locked.mkdir(mode=0o555)
        self.addCleanup(locked.chmod, 0o755)
        demote = {}
        if os.geteuid() == 0:  # root writes anywhere: install as nobody
            setpriv = shutil.which("setpriv")
            if setpriv is None:
                self.skipTest("running as root without setpriv")
            self.tmp.chmod(0o755)
            demote = {"user": "nobody", "group": "nogroup", "extra_groups": []}
        for prefix, named in [(locked, locked), (locked / "door" / "tavoli", locked)]:
            with self.subTest(prefix=prefix):
                result = self.install(prefix, **demote)
                self.assertNotEqual(result.returncode, 0)
                message = " ".join(result.stderr.split())
                self.assertIn("Cannot install the door into %s: %s is not a directory you may "
                              "write to." % (prefix, named), message)
                self.assertEqual(list(locked.iterdir()), [])

    def test_debian_package_installs_the_door_directory_in_opt(self):
        cpack, dpkg_deb = shutil.which("cpack"), shutil.which("dpkg-deb")
        if cpack is None or dpkg_deb is None:
            self.skipTest("needs cpack and dpkg-deb")
        out = self.tmp / "package"
        result = run([cpack, "-G", "DEB", "--config", BUILD / "CPackConfig.cmake", "-B", out])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        [package] = out.glob("*.deb")

        listing = run([dpkg_deb, "-c", package], check=True).stdout
        self.assertRegex(listing, r"\./opt/tavoli/tavoli\n")
        root = self.tmp / "root"
        run([dpkg_deb, "-x", package, root], check=True)
        self.assertEqual(sorted(p.name for p in root.iterdir()), ["opt"])
        self.check_door_dir(root / "opt" / "tavoli")

        config = (BUILD / "CPackConfig.cmake").read_text()
        version = re.search(r'set\(CPACK_PACKAGE_VERSION "([^"]+)"\)', config).group(1)
        fields = run([dpkg_deb, "-f", package, "Package", "Version", "Maintainer", "Depends",
                      "Description"], check=True).stdout
        self.assertIn("Package: tavoli\n", fields)
        self.assertIn("Version: %s\n" % version, fields)
        self.assertRegex(fields, r"Maintainer: .+")
        self.assertRegex(fields, r"Depends: .*libncursesw6")
        self.assertRegex(fields, r"Description: .+\n .+")


if __name__ == "__main__":
    unittest.main()
