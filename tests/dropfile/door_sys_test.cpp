// DOOR.SYS: the long and the short form, a local port, a port without its colon, dates
// and names that must read back as they were written, and damaged files.
#include "text_drop_file_test_support.h"

namespace text_drop_file_test {
namespace {

namespace fs = std::filesystem;

// Rows for the shared RoundTrip suite; each lambda checks the fields that its form of the file is
// meant to show.
const RoundTripCase kRoundTrips[] = {
    {"DoorSys52Lines", "door_sys_52", "DOOR.SYS", DropFileType::kDoorSys,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, DropFileType::kDoorSys);
       EXPECT_EQ(s.comPortText, "COM1:");
       EXPECT_EQ(s.comPort, 1);
       EXPECT_EQ(s.connectSpeed, "38400");
       EXPECT_EQ(s.localMode, 0);
       EXPECT_EQ(s.nodeNumber, 2);
       EXPECT_EQ(s.screenDisplay, -1);
       EXPECT_EQ(s.printerOn, 0);
       EXPECT_EQ(s.pageBell, -1);
       EXPECT_EQ(s.userName, "JOHN DOE");
       // The byte above 127 stays a single raw byte in the record and is not converted to UTF-8.
       EXPECT_EQ(s.callerCity, "Malm\x94, Sweden");
       EXPECT_EQ(s.securityLevel, 100);
       EXPECT_EQ(s.timesOn, 42);
       EXPECT_EQ(s.lastCallDate, "03-14-94");
       EXPECT_EQ(s.minutesAtEntry, 90);
       EXPECT_EQ(s.graphicsText, "GR");
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.conferenceNumber, "5");
       EXPECT_EQ(s.userRecordNumber, 17);
       EXPECT_EQ(s.isSysop, 0);
       EXPECT_EQ(s.dailyDownloadLimitK, 1000);
       EXPECT_EQ(s.mainPath, "C:\\BBS\\");
       EXPECT_EQ(s.errorCorrecting, 1);
       EXPECT_EQ(s.recordLocking, 0);
       EXPECT_EQ(s.logonTimeText, "20:15");
       EXPECT_EQ(s.logonMinute, 20 * 60 + 15);
       EXPECT_EQ(s.totalDownloadK, 2500);
       EXPECT_EQ(s.messagesLeft, 34);
     }},
    {"DoorSys32LinesLocalLfOnly", "door_sys_32_local", "DOOR.SYS", DropFileType::kDoorSys,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.comPort, 0);
       EXPECT_EQ(s.localMode, 1);
       EXPECT_EQ(s.connectSpeed, "LOCAL");
       // For a local port connectSpeed becomes LOCAL, while the speed read from the file survives
       // in this separate field.
       EXPECT_EQ(s.doorSysSpeedLine, "38400");
       EXPECT_EQ(s.minutesAtEntry, 32767);  // "unlimited" 99999 clamped, never negative
       EXPECT_EQ(s.isSysop, 1);
       EXPECT_EQ(s.mainPath, "");
       EXPECT_EQ(s.logonTimeText, "21:07");
       // The minute of the day is derived from the text: 21 * 60 + 7 = 1267.
       EXPECT_EQ(s.logonMinute, 21 * 60 + 7);
     }},
    {"DoorSys31LinesPortWithoutColon", "door_sys_31", "door.sys", DropFileType::kDoorSys,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.comPort, 1);
       EXPECT_EQ(s.localMode, 0);
       EXPECT_EQ(s.lastCallDate, "02-28-95");
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.dailyDownloadLimitK, 4);
       EXPECT_EQ(s.birthDate, "");
     }},
};

INSTANTIATE_TEST_SUITE_P(DoorSys, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return info.param.name; });

// Each row puts new text into one line of the 52-line fixture and names, by member pointer, the
// record field to compare. Empty and short dates stay as they are, but 03/14/1994 is shortened to
// 03-14-94. In the name, ESC and BEL vanish at the ends while the printable [2J remains.
const RereadCase kRereads[] = {
    {"DoorSysEmptyDate", "door_sys_52", 16, "", DropFileType::kDoorSys,
     &SessionRecord::lastCallDate, ""},
    {"DoorSysShortDate", "door_sys_52", 16, "1/2/94", DropFileType::kDoorSys,
     &SessionRecord::lastCallDate, "1/2/94"},
    {"DoorSysLongDate", "door_sys_52", 16, "03/14/1994", DropFileType::kDoorSys,
     &SessionRecord::lastCallDate, "03-14-94"},
    {"DoorSysNameInControlBytes", "door_sys_52", 9, "\x1b[2JJOHN\x07", DropFileType::kDoorSys,
     &SessionRecord::userName, "[2JJOHN"},
};

INSTANTIATE_TEST_SUITE_P(DoorSys, Reread, ::testing::ValuesIn(kRereads),
                         [](const auto& info) { return info.param.name; });

// Damaged but readable files: every byte of a line goes back as it came, whatever the line ends.
TEST_F(TextDropFileTest, OddBytesAndMixedLineEndsGoBackUnchanged) {
  struct Case {
    const char* name;
    size_t line;  // 0-based
    std::string text;
    std::string lineEnd;  // after every line; empty: CR alone, LF alone and CR LF in turn
  };
  const Case cases[] = {
      {"a NUL byte inside the password", 13, std::string("SE\0RET", 6), "\r\n"},
      {"a comment of 4000 characters", 49, std::string(4000, 'x'), "\r\n"},
      {"bytes above 127 and a DEL", 10, "\x80\xFF\x7F \xE1", "\n"},
      {"CR alone, LF alone and CR LF in one file", 10, "Springfield", ""},
  };
  const std::string endings[] = {"\r", "\n", "\r\n"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh record, or one damaged file could pass on values from the one
    // before.
    ResetSession();
    std::vector<std::string> lines = Lines(Fixture("door_sys_52.txt"), "\r\n");
    lines[c.line] = c.text;
    std::string file;
    for (size_t i = 0; i < lines.size(); ++i) {
      file += lines[i] + (c.lineEnd.empty() ? endings[i % 3] : c.lineEnd);
    }
    fs::path path = PlaceDropFile("DOOR.SYS", file);

    ReadDropFile(DropFileType::kDoorSys);
    // The output is compared with a stored file, so the minutes set here must agree with that
    // file.
    Session().minutesLeft = 42;
    WriteDropFile(DropFileType::kDoorSys);
    // Starts from the stored result and not from the input, since writing may change other lines;
    // only the damaged line is patched in.
    std::vector<std::string> expected = Lines(Fixture("door_sys_52.expected"), "\r\n");
    expected[c.line] = c.text;
    // Joined is called the same way for every case, so the line ends written do not depend on
    // those read.
    EXPECT_EQ(ReadBytes(path), Joined(expected));
  }
}

}  // namespace
}  // namespace text_drop_file_test
