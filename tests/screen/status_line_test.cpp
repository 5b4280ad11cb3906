#include "screen/status_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/door_fixture.h"

namespace {

// A status row built from texts at their columns.
std::string RowOf(const std::map<int, std::string>& pieces) {
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) row.replace(static_cast<size_t>(column - 1), text.size(), text);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

class StatusLineTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    SessionRecord& session = Session();
    session.nodeNumber = 7;
    session.errorCorrecting = 1;
    session.userName = "John Doe";
    session.programTitle = "TAVOLIAN TRIVIA";
    session.programVersion = " 1.9";
    session.logonTimeText = "11:30";
    session.logonMinute = 11 * 60 + 30;
    session.lastCallDate = "05-14-95";
    session.securityLevel = 100;
    session.timesOn = 5;
    session.totalUploads = 3;
    session.totalDownloads = 4;
    session.dropFileType = 3;
  }
};

TEST_F(StatusLineTest, ShowsTheCallerAndTheTime) {
  DrawStatusLine();
  EXPECT_EQ(LocalRow(24), RowOf({{1, "7 (38400E) John Doe"}, {30, "TAVOLIAN TRIVIA 1.9"},
                                 {71, " 30"}, {75, "11:30"}}));
  EXPECT_EQ(LocalRow(25), RowOf({{1, "G"}, {3, "(05-14-95)"}, {15, "Sec(0)=100"},
                                 {27, "Times On= 5   Up:Dn=3:4"}, {60, "HOME=Help"}, {71, " 60"},
                                 {75, "12:00"}}));
  EXPECT_EQ(platform::Screen().At(24, 1).attribute, 0x4E);
  EXPECT_EQ(platform::Screen().At(24, 3).attribute, 0x70);
}

TEST_F(StatusLineTest, FieldsWidenForLargeNumbersAndTheLocalRule) {
  struct Case {
    const char* name;
    int16_t timesOn, minutesAtEntry, localMode;
    int row;
    int column;
    std::string text;
  };
  for (const Case& c : {Case{"times on above 9999", 12345, 60, 0, 25, 27, "Times On=12,345"},
                        Case{"times on above 999", 1234, 60, 0, 25, 27, "Times On=1,234"},
                        Case{"minutes above 999", 5, 1000, 0, 25, 70, "1000"},
                        Case{"minutes at 999", 5, 999, 0, 25, 70, " 999"},
                        Case{"a local session shows no E", 5, 60, 1, 24, 1, "7 (38400) John Doe"}}) {
    SCOPED_TRACE(c.name);
    Session().timesOn = c.timesOn;
    Session().minutesAtEntry = c.minutesAtEntry;
    Session().localMode = c.localMode;
    DrawStatusLine();
    EXPECT_EQ(LocalRow(c.row).substr(static_cast<size_t>(c.column - 1), c.text.size()), c.text);
  }
}

TEST_F(StatusLineTest, MinutesLeftNeverGoBelowZeroAndCountAcrossMidnight) {
  Session().minutesAtEntry = 30;
  clock.Set(12, 31, 0);
  DrawStatusLine();
  EXPECT_EQ(Session().minutesLeft, 0);
  Session().startMinute = 23 * 60 + 50;
  Session().minutesAtEntry = 60;
  clock.Set(0, 10, 0);
  DrawStatusLine();
  EXPECT_EQ(Session().nowMinute, 1450);
  EXPECT_EQ(Session().minutesInDoor, 20);
  EXPECT_EQ(Session().minutesLeft, 40);
}

TEST_F(StatusLineTest, HomeShowsTheKeyHelpAndBringsTheStatusBack) {
  Session().pageBell = -1;
  ToggleHelpLine();
  EXPECT_EQ(LocalRow(24), "7  \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     \x1B = Subtract Level");
  EXPECT_EQ(LocalRow(25), "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat");
  ToggleHelpLine();
  EXPECT_EQ(LocalRow(25).substr(59, 9), "HOME=Help");
}

TEST_F(StatusLineTest, PcboardSessionsShowTheSysopNextMarkAndTheirOwnHelp) {
  Session().dropFileType = 1;
  Session().sysopNextFlag = "X";
  DrawStatusLine();
  EXPECT_EQ(platform::Screen().At(24, 74).character, 'X');
  EXPECT_EQ(platform::Screen().At(24, 74).attribute, 0xF0);
  ToggleHelpLine();
  EXPECT_EQ(LocalRow(24), "7 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1A = Level+   \x1B = Level-");
}

TEST_F(StatusLineTest, WithTheDisplayOffOnlyTheCountersChange) {
  Session().screenDisplay = 0;
  Session().minutesAdjust = -5;
  DrawStatusLine();
  EXPECT_EQ(Session().minutesLeft, 65);
  EXPECT_EQ(LocalRow(24), "");
}

}  // namespace
