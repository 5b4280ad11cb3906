// A PCBOARD.SYS session for the tests of the PCBoard readers, writers and records: the BBS's
// files of John Doe's call (PCBOARD.SYS, PCBOARD.DAT, the users file, the caller log) in a
// scratch directory, and what the session changes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dropfile/drop_files.h"
#include "dropfile/pcboard_files.h"
#include "dropfile/pcboard_test_files.h"
#include "dropfile/session_record.h"
#include "platform/run_time_fault.h"
#include "platform/text_screen.h"
#include "support/fake_clock.h"
#include "support/scratch_directory.h"

namespace pcboard_test {

// John Doe on node 2, user record 2, calling at 9600 through a 38400 port.
inline const std::vector<Field> kPcboardSysFields = {
    Text(0, "-1", 2),       Text(2, " 0", 2),   Text(4, "-1", 2),
    Text(6, " 0", 2),       Text(8, "N", 1),    Text(9, "-1", 2),
    Text(11, "Y", 1),       Text(12, "A", 1),   Text(13, "38400", 5),
    Text(18, "9600", 5),    Int16(23, 2),       Text(25, "JOHN", 15),
    Text(40, "SECRET", 12), Int16(52, 1260),    Int16(54, 7),
    Text(56, "21:00", 5),   Int16(61, 60),      Int16(63, 512),
    Text(65, "3", 1),       Text(80, "ENG", 4), Text(84, "JOHN DOE", 25, '\0'),
    Int16(109, 53),         Byte(111, 2),       Text(125, "1", 1)};

// A tail stands behind the 128-byte record; a writer that cuts the file to 128 bytes or overwrites
// the rest fails the byte comparison.
inline const Bytes kTail144 = AsBytes("NEWER BBS DATA..");      // 16 bytes: a file of 144
inline const Bytes kTail148 = AsBytes("NEWER BBS DATA, MORE");  // 20 bytes: a file of 148

// PCBOARD.SYS of the fixture with some fields replaced.
inline Bytes PcboardSysWith(const std::vector<Field>& changes) {
  std::vector<Field> fields = kPcboardSysFields;
  // Record copies the fields in order, so a change appended here overwrites the fixture's value at
  // the same offset: Int16(23, 0) comes after Int16(23, 2) and leaves 0 in bytes 23 and 24.
  fields.insert(fields.end(), changes.begin(), changes.end());
  return Record(128, 0, fields);
}

// Each test gets its own fixture object, and so its own directory and clock. SetUp resets the
// session before MakeFiles, because MakeFiles stores the drop file path and the program title in
// that shared session.
class PcboardSysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSession();
    platform::Screen().Reset();
    platform::SetClock(&clock);
    unsetenv("PCBDAT");
    // WriteFile makes no directories, so node2 must exist before MakeFiles.
    std::filesystem::create_directory(dir.Path() / "node2");
    MakeFiles({});
  }
  void TearDown() override { platform::SetClock(nullptr); }

  std::string In(const std::string& name) const { return (dir.Path() / name).string(); }
  std::string pcboardSys() const { return In("node2/pcboard.sys"); }
  std::string pcboardDat() const { return In("node2/pcboard.dat"); }
  std::string users() const { return In("users"); }
  std::string callerLog() const { return In("caller2"); }

  // The BBS's files as the fixture tables give them; datLines replace lines of PCBOARD.DAT.
  void MakeFiles(const std::map<int, std::string>& datLines, const Bytes& tail = {},
                 const std::string& lineEnd = "\r\n") {
    WriteFile(pcboardSys(), Concatenated({Record(128, 0, kPcboardSysFields), tail}));
    // The paths are spelled in DOS style and upper case while the files on disk have lower-case
    // names: /tmp/a/users is listed as C:\TMP\A\USERS. Reading works only if the code under test
    // maps one to the other.
    std::map<int, std::string> lines = {{29, DosStyle(UpperCase(users()))},
                                        {30, DosStyle(UpperCase(In("caller")))},
                                        {78, "0"},
                                        {90, "-1"}};
    for (const auto& [line, text] : datLines) lines[line] = text;
    WriteFile(pcboardDat(), PcboardDat(lines, lineEnd));
    // The caller is record 2, at offset (2 - 1) * 400 = 400. Records 1 and 3 hold only the
    // pattern, with other seeds, so a write at a wrong offset shows.
    WriteFile(users(), Concatenated({Record(400, 1, {}), Record(400, 2, kUserRecordFields),
                                     Record(400, 3, {})}));
    WriteFile(callerLog(), AsBytes(LogLine("earlier caller") + LogLine("earlier line")));
    Session().dropFilePath = UpperCase(pcboardSys());
    Session().programTitle = "TAVOLIAN TRIVIA";
  }

  // A read that does not fault is recorded as a failure, and the empty fault returned lets the
  // test go on to its comparisons. ADD_FAILURE is used because the fatal assertions need a
  // function returning void.
  RunTimeFault ReadFault() {
    try {
      ReadDropFile(DropFileType::kPcboardSys);
    } catch (const RunTimeFault& fault) {
      return fault;
    }
    ADD_FAILURE() << "ReadPcboardSys did not fault";
    return {};
  }

  RunTimeFault WriteFault() {
    try {
      WritePcboardSys();
    } catch (const RunTimeFault& fault) {
      return fault;
    }
    ADD_FAILURE() << "WritePcboardSys did not fault";
    return {};
  }

  std::string ScreenText(int row, int column, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      text += static_cast<char>(platform::Screen().At(row, column + static_cast<int>(i)).character);
    }
    return text;
  }

  ScratchDirectory dir;
  FakeClock clock{21, 7, 45};
};

inline void ExpectJohnDoe(const SessionRecord& s) {
  EXPECT_EQ(s.dropFileType, DropFileType::kPcboardSys);
  EXPECT_EQ(s.screenDisplay, -1);
  EXPECT_EQ(s.printerOn, 0);
  EXPECT_EQ(s.pageBell, -1);
  EXPECT_EQ(s.callerAlarm, 0);
  EXPECT_EQ(s.sysopNextFlag, "N");
  EXPECT_EQ(s.errorCorrecting, 1);
  EXPECT_EQ(s.graphicsText, "Y");
  EXPECT_EQ(s.graphicsMode, -1);
  EXPECT_EQ(s.nodeChatStatus, "A");
  EXPECT_EQ(s.portSpeed, "38400");
  EXPECT_EQ(s.connectSpeed, "9600");
  EXPECT_EQ(s.userRecordNumber, 2);
  EXPECT_EQ(s.isSysop, 0);
  EXPECT_EQ(s.firstName, "JOHN");
  EXPECT_EQ(s.password, "SECRET");
  EXPECT_EQ(s.logonMinute, 1260);
  EXPECT_EQ(s.minutesUsed, 7);
  EXPECT_EQ(s.logonTimeText, "21:00");
  EXPECT_EQ(s.timeAllowed, 60);
  // The file holds 512, in units of 1024 bytes.
  EXPECT_EQ(s.downloadLimitBytes, 512 * 1024);
  EXPECT_EQ(s.conferenceNumber, "3");
  EXPECT_EQ(s.languageText, "ENG ");
  EXPECT_EQ(s.userName, "JOHN DOE");
  EXPECT_EQ(s.minutesAtEntry, 53);
  EXPECT_EQ(s.nodeNumber, 2);
  EXPECT_EQ(s.comPort, 1);
  EXPECT_EQ(s.recordLocking, 1);
  // From here on the values come from the caller's record in the users file.
  EXPECT_EQ(s.callerCity, "SPRINGFIELD");
  EXPECT_EQ(s.dataPhone, "555-1234");
  EXPECT_EQ(s.homePhone, "555-9876");
  // Stored as 940314 and turned round to month, day, year; the new-scan date below keeps its
  // stored order.
  EXPECT_EQ(s.lastCallDate, "03-14-94");
  EXPECT_EQ(s.expertMode, "N");
  EXPECT_EQ(s.defaultProtocol, "Z");
  EXPECT_EQ(s.lastNewScanDate, "940310");
  EXPECT_EQ(s.securityLevel, 100);
  EXPECT_EQ(s.timesOn, 42);
  EXPECT_EQ(s.pageLength, 23);
  EXPECT_EQ(s.totalUploads, 5);
  EXPECT_EQ(s.totalDownloads, 17);
  EXPECT_EQ(s.userComment, "LIKES TRIVIA" + std::string(18, ' '));
  EXPECT_EQ(s.elapsedMinutesToday, 15);
  EXPECT_EQ(s.expirationDate, "991231");
}

// What the sysop and the clock did during the session.
inline void PlayThePcboardSysSession() {
  // Each value differs from what the files hold, so a field the writer fails to store shows:
  // minutes used go from 7 to 27, the security level from 100 to 110.
  SessionRecord& s = Session();
  s.printerOn = -1;
  s.sysopNextFlag = "X";
  s.minutesUsed = 27;
  s.minutesLeft = 30;
  s.securityLevel = 110;
}

}  // namespace pcboard_test
