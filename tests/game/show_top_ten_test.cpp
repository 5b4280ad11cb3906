#include "game/show_top_ten.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/run_time_fault.h"
#include "support/door_fixture.h"
#include "support/scratch_directory.h"

namespace {

// A bulletin of the given number of lines, "line 1", "line 2", ...
std::string Bulletin(int lines) {
  std::string text;
  for (int line = 1; line <= lines; ++line) text += "line " + std::to_string(line) + "\r\n";
  return text;
}

std::string ScoreFile(const std::string& bulletinPath) {
  std::string text = bulletinPath + "\r\n";
  for (int place = 1; place <= 10; ++place) text += " 0 ,NO NAME\r\n";
  return text;
}

class ShowTopTenTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    Session().programShortName = "TAVOLI";
  }
  bool Shown(const std::string& text) const {
    return caller.Sent().find(text) != std::string::npos;
  }

  ScratchDirectory directory;
};

TEST_F(ShowTopTenTest, ShowsTheFirst14LinesInTheColoursOfTheAnsiTwin) {
  std::filesystem::create_directory("blt");
  directory.Write("blt/TOP.BLT", Bulletin(15));  // a long name's extra line pushes one out
  directory.Write("tavoli.bul", ScoreFile("BLT\\TOP.BLT"));
  caller.Type("\r");
  ShowTopTen("N");

  EXPECT_EQ(Session().bulletinPath, "BLT\\TOP.BLT");
  const std::vector<std::string> colours = {
      "[1;37;40m", "[1;32;40m", "[1;33;40m", "[1;31;40m", "[1;36;40m", "[1;36;40m", "[1;36;40m",
      "[1;36;40m", "[1;36;40m", "[1;36;40m", "[1;36;40m", "[1;36;40m", "[1;36;40m", "[1;33;40m"};
  for (size_t line = 1; line <= colours.size(); ++line) {
    EXPECT_TRUE(Shown("\x1b" + colours[line - 1] + "line " + std::to_string(line) + "\x1b[0m"))
        << "line " << line;
  }
  EXPECT_FALSE(Shown("line 15"));
  EXPECT_FALSE(Shown("Would you like"));
  EXPECT_TRUE(Shown("ENTER"));
  EXPECT_EQ(LocalRow(1), "line 1");
}

TEST_F(ShowTopTenTest, AsksFirstWhenToldAndTakesNoForAnAnswer) {
  struct Case {
    std::string ask;
    std::string keys;
    bool asked;
    bool shown;
  };
  const std::vector<Case> cases = {{"y", "n", true, false},  {"Y", "N", true, false},
                                   {"Y", "y\r", true, true}, {"Y", "\r\r", true, true},
                                   {"N", "\r", false, true}, {"", "\r", false, true}};
  directory.Write("TAVOLI.BLT", Bulletin(14));
  directory.Write("TAVOLI.BUL", ScoreFile("TAVOLI.BLT"));
  for (const Case& c : cases) {
    SCOPED_TRACE("ask \"" + c.ask + "\", keys \"" + c.keys + "\"");
    caller.ClearSent();
    caller.Type(c.keys);
    ShowTopTen(c.ask);
    EXPECT_EQ(Shown("                Would you like to see the Top Ten List? [Y/n] > "), c.asked);
    EXPECT_EQ(Shown("line 14"), c.shown);
    caller.FlushInput();
  }
}

TEST_F(ShowTopTenTest, DeletesADamagedScoreFileAndSaysSorry) {
  directory.Write("TAVOLI.BUL", "TAVOLI.B");
  directory.Write("TAVOLI.BLT", Bulletin(14));
  caller.Type("\r");
  ShowTopTen("N");
  EXPECT_TRUE(Shown("Sorry, couldn't find the Top Ten List!\x1b[0m\a"));
  EXPECT_FALSE(Shown("line 1"));
  EXPECT_FALSE(std::filesystem::exists("TAVOLI.BUL"));
}

TEST_F(ShowTopTenTest, WithoutAScoreFileShowsTheBulletinOfTheLastReading) {
  directory.Write("ELSE.BLT", Bulletin(14));
  Session().bulletinPath = "ELSE.BLT";
  caller.Type("\r");
  ShowTopTen("N");
  EXPECT_TRUE(Shown("line 14"));
}

TEST_F(ShowTopTenTest, AMissingOrShortBulletinIsARunTimeFault) {
  struct Case {
    std::string what;
    int bulletinLines;  // -1: no bulletin at all
    int16_t errorNumber;
    int16_t checkpoint;
  };
  const std::vector<Case> cases = {{"missing bulletin", -1, kFileNotFound, 9921},
                                   {"13 lines", 13, kInputPastEnd, 9922},
                                   {"empty bulletin", 0, kInputPastEnd, 9922}};
  directory.Write("TAVOLI.BUL", ScoreFile("TAVOLI.BLT"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("TAVOLI.BLT");
    if (c.bulletinLines >= 0) directory.Write("TAVOLI.BLT", Bulletin(c.bulletinLines));
    try {
      ShowTopTen("N");
      ADD_FAILURE() << "no fault";
    } catch (const RunTimeFault& fault) {
      EXPECT_EQ(fault.errorNumber, c.errorNumber);
      EXPECT_EQ(fault.checkpoint, c.checkpoint);
    }
  }
}

}  // namespace
