/*
 * Tests which bulletin paths CheckedBulletinPath accepts: an accepted line comes back exactly as
 * it was given, and a refused one is replaced by TAVOLI.BLT and noted in the log. The fixture sets
 * up two separate directories, the door's own and one outside it, with a link from the first to
 * the second. The tests run with the door's directory as the current one, and TAVOLI_BULLETIN_DIR
 * decides whether the outside one is open to bulletins.
 */
#include "game/bulletin_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/score_test_support.h"
#include "support/scratch_directory.h"

namespace {

using score_test::ScoreFileTest;

// The BBS's text folder, outside the door's directory.
class BulletinPathTest : public ScoreFileTest {
 protected:
  void SetUp() override {
    ScoreFileTest::SetUp();
    std::filesystem::create_directories(outside_.Path() / "sub");
    std::filesystem::current_path(directory_.Path());  // the door's, not the outside one
    // This directory and the link below have relative names, so the current directory must already
    // be the door's.
    std::filesystem::create_directory("bulletins");
    std::filesystem::create_directory_symlink(outside_.Path(), "out");
  }
  void TearDown() override {
    // The variable belongs to the process, so one left set would open the outside directory to the
    // tests that follow.
    unsetenv("TAVOLI_BULLETIN_DIR");
    ScoreFileTest::TearDown();
  }

  std::string Outside(const std::string& name) const { return (outside_.Path() / name).string(); }
  std::string Log() const { return ReadBytes(directory_.Path() / "TAVOLI.LOG"); }

  ScratchDirectory outside_;
};

TEST_F(BulletinPathTest, KeepsPlainPathsInTheDoorsDirectoryOnly) {
  struct Case {
    std::string line;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"TAVOLI.BLT", true},
      {"SCORES", true},
      {"BULLETINS\\TOP.BLT", true},   // beneath the door's directory, found without case
      {"NOWHERE\\TAVOLI.BLT", true},  // a missing directory is the write's fault to report
      {"C:\\BBS\\GEN\\TAVOLI.BLT", true},
      {"", true},  // the empty name is the write's fault to report too
      {directory_.Path().string() + "/TAVOLI.BLT", true},
      {"TAV\aOLI.BLT", false},
      {"TAVOLI.BLT\x1b[2J", false},
      {"TAVOL\x8a.BLT", false},
      {"/etc/motd", false},
      {"..\\TAVOLI.BLT", false},
      {"bulletins/../../TAVOLI.BLT", false},
      {"../nowhere/TAVOLI.BLT", false},
      {"/nowhere/TAVOLI.BLT", false},
      {"out/TAVOLI.BLT", false},  // a link out of the door's directory
      {Outside("TAVOLI.BLT"), false},
      {"QUEST1.DAT", false},  // the door's own files, whatever the case or the directory
      {"bulletins\\tavoli.bul", false},
      {"Help.Dat", false},
  };
  for (const Case& c : cases) {
    // A kept line is compared as typed: BULLETINS\TOP.BLT keeps its capitals and backslash
    // although the directory on disk is bulletins.
    EXPECT_EQ(CheckedBulletinPath(c.line), c.kept ? c.line : "TAVOLI.BLT") << c.line;
  }
}

// The same link that is refused without the variable is accepted here, because its target now lies
// in an allowed directory. The last two checks show that other directories and control characters
// are still refused.
TEST_F(BulletinPathTest, TheSysopsBulletinDirectoryIsAllowedToo) {
  setenv("TAVOLI_BULLETIN_DIR", outside_.Path().c_str(), 1);
  for (const std::string& line :
       {Outside("TAVOLI.BLT"), Outside("sub/TOP.BLT"), std::string("OUT\\TAVOLI.BLT")}) {
    EXPECT_EQ(CheckedBulletinPath(line), line);
  }
  EXPECT_EQ(CheckedBulletinPath("/etc/motd"), "TAVOLI.BLT");
  EXPECT_EQ(CheckedBulletinPath(Outside("TAV\aOLI.BLT")), "TAVOLI.BLT");
}

TEST_F(BulletinPathTest, AReplacedPathIsNotedInTheLog) {
  EXPECT_EQ(Log(), "");
  CheckedBulletinPath("TAV\aOLI.BLT");
  CheckedBulletinPath("/etc/motd");
  // The whole log is compared, so each refused path must add exactly one entry. The byte 7 is
  // written out as \x07, and the fake clock puts the entries one minute apart.
  EXPECT_EQ(Log(),
            "1995-05-14 21:07:45 node - error: line 1 of TAVOLI.BUL, \"TAV\\x07OLI.BLT\", is not "
            "plain printable text: the bulletins are written to TAVOLI.BLT and TAVOLIG.BLT\n"
            "1995-05-14 21:08:45 node - error: line 1 of TAVOLI.BUL, \"/etc/motd\", names a "
            "directory outside the door's directory and TAVOLI_BULLETIN_DIR: the bulletins are "
            "written to TAVOLI.BLT and TAVOLIG.BLT\n");
}

}  // namespace
