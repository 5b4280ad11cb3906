/*
 * Checks the two status rows below the text area, 24 and 25, and the time counters worked out when
 * they are drawn. A test fills the session record, may set the clock, and calls DrawStatusLine or
 * ToggleHelpLine. StatusRowsDump then turns the cells into text, which is compared with a saved
 * dump or with an earlier dump of the same screen; other tests read single fields through
 * LocalRow. Drawing must leave the text area, its cursor and the caller's output alone.
 */
#include "screen/status_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/cp437.h"
#include "support/door_fixture.h"

namespace {

// Rows 24 and 25 of the local screen as a dump: "NN|glyphs|attribute high nibbles|attribute
// low nibbles|" per row, the glyphs in UTF-8 as the PC shows them (high nibble: blink and
// background, 8-F blinking; low nibble: foreground).
std::string StatusRowsDump() {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string dump;
  for (int row = 24; row <= 25; ++row) {
    std::string glyphs, high, low;
    for (int column = 1; column <= 80; ++column) {
      platform::Cell cell = platform::Screen().At(row, column);
      glyphs += platform::Cp437ToUtf8(std::string(1, static_cast<char>(cell.character)));
      // Attribute 0x1E adds "1" here and "E" to the low row, so the character at one place in each
      // of the three parts describes the same cell.
      high += kHex[cell.attribute >> 4];
      low += kHex[cell.attribute & 15];
    }
    dump += std::to_string(row) + "|" + glyphs + "|" + high + "|" + low + "|\n";
  }
  return dump;
}

std::string DumpPath(const std::string& name) {
  return std::string(TAVOLI_FIXTURES) + "/screen/fixtures/" + name + ".dump";
}

// The saved dump without its comment lines ("#").
std::string SavedDump(const std::string& name) {
  std::ifstream file(DumpPath(name), std::ios::binary);
  std::string dump, line;
  // A file that can't be opened gives an empty dump, so the comparison fails. Empty lines are
  // skipped too, and each kept line gets back the "\n" that getline takes off.
  while (std::getline(file, line)) {
    if (!line.empty() && line[0] != '#') dump += line + "\n";
  }
  return dump;
}

// A caller on a DOOR.SYS node at 12:00: logged on at 11:30, 60 minutes when the door started.
class StatusLineTest : public DoorFixture {
 protected:
  void SetUp() override {
    // The base part runs first, so that the values below are laid over whatever it sets.
    DoorFixture::SetUp();
    SessionRecord& session = Session();
    session.nodeNumber = 7;
    session.errorCorrecting = 1;
    session.userName = "John Doe";
    session.programTitle = "TAVOLIAN TRIVIA";
    session.programVersion = " 1.9";
    session.logonTimeText = "11:30";
    // Minutes count from midnight, so 11:30 is 690. It is stored apart from the text in
    // logonTimeText, and the two must be changed together.
    session.logonMinute = 11 * 60 + 30;
    session.lastCallDate = "05-14-95";
    session.securityLevel = 100;
    session.timesOn = 5;
    session.totalUploads = 3;
    session.totalDownloads = 4;
    session.dropFileType = DropFileType::kDoorSys;
  }
};

// The PCBoard caller of the dumps: node 12, a sysop-next mark, large counters.
void PcboardCaller(SessionRecord& session) {
  session.dropFileType = DropFileType::kPcboardSys;
  session.nodeNumber = 12;
  session.sysopNextFlag = "X";
  session.userName = "Mary Smith";
  session.connectSpeed = "9600";
  session.logonTimeText = "19:00";
  // 12:00 is minute 720 and 19:00 is 1140. The difference is negative, so a day is added: 720 -
  // 1140 + 1440 = 1020.
  session.logonMinute = 19 * 60;  // yesterday evening: 1020 minutes used
  session.minutesAtEntry = 1100;
  session.ansiDetected = 0;
  session.lastCallDate = "03-14-94";
  session.securityLevel = 255;
  session.timesOn = 12345;
  session.totalUploads = 1234;
  session.totalDownloads = 5678;
}

// Rows 24 and 25, cell by cell, against the saved dumps (TAVOLI_UPDATE_DUMPS=1 rewrites them
// from what the code draws; read the difference before committing it).
TEST_F(StatusLineTest, RowsMatchTheSavedDumps) {
  // One drawing to compare: the session changes in setUp are made first, then draw is called once.
  struct Case {
    const char* dump;
    const char* about;  // the dump's comment line
    std::function<void(SessionRecord&)> setUp;
    void (*draw)();
  };
  const Case cases[] = {
      {"door_sys_status", "DOOR.SYS, node 7, error-correcting, times on 5, no sysop-next mark",
       [](SessionRecord&) {}, DrawStatusLine},
      {"door_sys_help", "DOOR.SYS key help: printer on, page bell off, alarm neither -1 nor 0",
       [](SessionRecord& s) {
         s.printerOn = -1;
         s.callerAlarm = 5;  // anything but -1 shows as N
       },
       ToggleHelpLine},
      {"pcboard_status",
       "PCBOARD.SYS, node 12, blinking X, 1020 minutes used, 1100 left, times on 12345",
       PcboardCaller, DrawStatusLine},
      {"pcboard_help", "PCBOARD.SYS key help with ALT-N and ALT-X, page bell on",
       [](SessionRecord& s) {
         PcboardCaller(s);
         s.pageBell = -1;
       },
       ToggleHelpLine},
      {"local_long_name_status", "local session: no E; a long name moves the title right",
       [](SessionRecord& s) {
         s.localMode = 1;  // no "E" for a local session, whatever errorCorrecting says
         s.connectSpeed = "LOCAL";
         s.dropFileType = DropFileType::kLocal;
         s.userName = "Bartholomew Jebediah Fitzwilliam III";
         s.timesOn = 1234;
       },
       DrawStatusLine},
      {"title_wraps_status", "a name so long that the title runs on into row 25",
       [](SessionRecord& s) {
         s.userName = "Maximilian Alexander Bartholomew Fitzgerald-Worthington";
         s.timesOn = 99;
       },
       DrawStatusLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dump);
    // Called again for each case to put back what an earlier one changed; otherwise node 12 from
    // PcboardCaller would show up in the local session rows.
    SetUp();
    c.setUp(Session());
    c.draw();
    std::string drawn = StatusRowsDump();
    // Any value of the variable counts, even an empty one. The temporary stream closes at the end
    // of its statement, so SavedDump below reads the finished new file and the comparison is then
    // made against what was just drawn.
    if (std::getenv("TAVOLI_UPDATE_DUMPS") != nullptr) {
      std::ofstream(DumpPath(c.dump), std::ios::binary) << "# " << c.about << "\n" << drawn;
    }
    EXPECT_EQ(drawn, SavedDump(c.dump));
  }
}

TEST_F(StatusLineTest, FieldsWidenForLargeNumbers) {
  struct Case {
    const char* name;
    int16_t timesOn, minutesAtEntry, logonMinute;
    // Row and column say where the expected text begins, both counted from 1.
    int row;
    int column;
    std::string text;
  };
  // Times On starts at a fixed column and pushes "Up:Dn" to the right as it grows, with a comma
  // from 1,000 on. For minutes used, the logon is placed on the day before: 720 - 1000 + 1440 =
  // 1160, or 19:20, is 1000 minutes before 12:00.
  const Case cases[] = {
      {"times on above 9999", 12345, 60, 690, 25, 27, "Times On=12,345  Up:Dn"},
      {"times on above 999", 1234, 60, 690, 25, 27, "Times On=1,234  Up:Dn"},
      {"times on above 99", 100, 60, 690, 25, 27, "Times On=100  Up:Dn"},
      {"times on above 9", 10, 60, 690, 25, 27, "Times On=10  Up:Dn"},
      {"times on 9", 9, 60, 690, 25, 27, "Times On= 9   Up:Dn"},
      {"minutes left above 999", 5, 1000, 690, 25, 69, " 1000 "},
      {"minutes left at 999", 5, 999, 690, 25, 69, "  999 "},
      {"minutes used above 999", 5, 60, 720 - 1000 + 1440, 24, 69, " 1000 "},
      {"minutes used at 999", 5, 60, 720 - 999 + 1440, 24, 69, "  999 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one session, so all three values are set each time, even where only one
    // matters.
    Session().timesOn = c.timesOn;
    Session().minutesAtEntry = c.minutesAtEntry;
    Session().logonMinute = c.logonMinute;
    DrawStatusLine();
    EXPECT_EQ(LocalRow(c.row).substr(static_cast<size_t>(c.column - 1), c.text.size()), c.text);
  }
}

TEST_F(StatusLineTest, MinutesLeftNeverGoBelowZeroAndCountAcrossMidnight) {
  Session().minutesAtEntry = 30;
  // 31 minutes after the start at 12:00, an allowance of 30 would give -1, which is held at 0.
  clock.Set(12, 31, 0);
  DrawStatusLine();
  EXPECT_EQ(Session().minutesLeft, 0);
  // The start is minute 1430 and 00:10 is minute 10. As that is earlier, a day is added: 1450 -
  // 1430 = 20 minutes in the door, and 60 - 20 = 40 left.
  Session().startMinute = 23 * 60 + 50;
  Session().minutesAtEntry = 60;
  clock.Set(0, 10, 0);
  DrawStatusLine();
  EXPECT_EQ(Session().nowMinute, 1450);
  EXPECT_EQ(Session().minutesInDoor, 20);
  EXPECT_EQ(Session().minutesLeft, 40);
  EXPECT_EQ(LocalRow(25).substr(74), "00:10");
}

TEST_F(StatusLineTest, HomeTwiceShowsTheKeyHelpAndThenTheStatusAgain) {
  DrawStatusLine();
  std::string status = StatusRowsDump();
  ToggleHelpLine();
  EXPECT_EQ(Session().helpLineShown, 1);
  EXPECT_EQ(LocalRow(25).substr(0, 12), "  F3=Print[N");
  ToggleHelpLine();
  EXPECT_EQ(Session().helpLineShown, 0);
  // Comparing both rows in full also shows that nothing of the key help, neither glyph nor colour,
  // is left behind.
  EXPECT_EQ(StatusRowsDump(), status);
}

TEST_F(StatusLineTest, TheTextAreaAndItsCursorAreLeftAsTheyWere) {
  platform::TextScreen& screen = platform::Screen();
  // The last cell of the text area is the one a stray wrap or scroll would disturb first.
  screen.Put(23, 80, {'x', 0x1E});
  Session().cursorRow = 23;
  Session().cursorColumn = 80;
  DrawStatusLine();
  ToggleHelpLine();
  EXPECT_EQ(screen.At(23, 80), (platform::Cell{'x', 0x1E}));
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 23);
  // Only the session's counters were set to 23,80, so the screen's cursor must have been placed
  // from them after drawing.
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorColumn(), 80);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_TRUE(caller.Sent().empty()) << "the status rows reached the caller";
}

TEST_F(StatusLineTest, WithTheDisplayOffOnlyTheCountersChange) {
  Session().screenDisplay = 0;
  // The adjustment is subtracted: with 60 minutes at entry and none used in the door, 60 - (-5) =
  // 65. The counters are worked out even though neither row is drawn.
  Session().minutesAdjust = -5;
  DrawStatusLine();
  ToggleHelpLine();
  EXPECT_EQ(Session().minutesLeft, 65);
  EXPECT_EQ(LocalRow(24), "");
  EXPECT_EQ(LocalRow(25), "");
}

}  // namespace
