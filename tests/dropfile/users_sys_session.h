// A USERS.SYS session for the tests of the PCBoard readers, writers and records: USERS.SYS in
// its forms beside PCBOARD.SYS, PCBOARD.DAT and the users file of Jane Roe's call, and what the
// session changes.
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

// PCBOARD.SYS beside USERS.SYS: node 1, user record 2.
inline const std::vector<Field> kPcboardSysBesideUsersSysFields = {
    Text(0, "-1", 2),         Text(2, " 0", 2),   Text(4, "-1", 2),
    Text(6, " 0", 2),         Text(8, " ", 1),    Text(9, " 0", 2),
    Text(11, "N", 1),         Text(12, " ", 1),   Text(13, "38400", 5),
    Text(18, "2400", 5),      Int16(23, 2),       Text(25, "JANE", 15),
    Text(40, "NOT THIS", 12), Int16(52, 1200),    Int16(54, 99),
    Text(56, "20:00", 5),     Int16(61, 90),      Int16(63, 100),
    Text(65, "0", 1),         Text(80, "ENG", 4), Text(84, "NOT THIS EITHER", 25),
    Int16(109, 80),           Byte(111, 1),       Text(125, "2", 1)};

// Each entry gives a byte offset and a value, in rising order. The last one, four bytes at 254,
// ends at 258, which is the size of the smallest form in kForms. Offsets from 258 on belong to the
// alias and are added by MakeFiles.
inline std::vector<Field> UsersSysFields(int version) {
  return {Int16(0, version),
          Byte(39, 0),
          Text(40, "JANE ROE", 26, '\0'),
          Text(66, "SHELBYVILLE", 25, '\0'),
          Text(91, "HUSH", 13, '\0'),
          Text(104, "555-1111", 14),
          Text(118, "555-2222", 14),
          Int16(132, 34400),
          Text(134, "20:15", 6),
          Byte(140, 1),
          Text(141, "Z", 1),
          Int16(145, 120),
          Int16(147, 300),
          Byte(149, 24),
          Int16(150, 8),
          Int16(152, 9),
          Int32(154, 123456),
          Text(158, "QUIZ FAN", 31, '\0'),
          Int16(220, 40),
          Int16(222, 0),
          Int16(224, 77),
          Int16(226, 88),
          Int32(228, 100000),
          Int32(232, -5),
          Byte(236, 9),
          Int32(250, 12),
          Int32(254, 70000)};  // more than 16 bits: read as its low half, kept whole
}

// One byte at 258 and 26 bytes at 259 end at 285, the size of the version 1500 record.
inline const std::vector<Field> kAliasFields = {Text(258, "1", 1),
                                                Text(259, "QUIZMASTER", 26, '\0')};

struct Form {
  const char* name;
  int version;
  size_t fileSize;  // beyond the record: bytes of a newer BBS that stay as they are
  // What ExpectJaneRoe expects in aliasName; empty for version 1450, whose record has no alias
  // fields.
  std::string alias;
};

// SetUp picks its form by index, so a new entry belongs at the end. The second form is long enough
// for an alias but its version has none, which shows that the version decides and not the file's
// size.
inline const std::vector<Form> kForms = {
    {"version 1450, 258 bytes", 1450, 258, ""},
    {"version 1450 with more bytes after the record", 1450, 300, ""},
    {"version 1500, 285 bytes with the alias", 1500, 285, "QUIZMASTER"},
    {"version 1500 with more bytes after the record", 1500, 300, "QUIZMASTER"},
};

class UsersSysTest : public ::testing::Test {
 protected:
  // The session, the screen and the clock are shared by the whole process, so each test starts by
  // resetting them. The node1 directory must exist before MakeFiles writes into it.
  void SetUp() override {
    ResetSession();
    platform::Screen().Reset();
    platform::SetClock(&clock);
    // A PCBDAT set in the environment of the test run would otherwise reach the code under test.
    unsetenv("PCBDAT");
    std::filesystem::create_directory(dir.Path() / "node1");
    // The default is version 1500 at 285 bytes; a test that needs another form calls MakeFiles
    // again.
    MakeFiles(kForms[2]);
  }
  // The clock is a member of the fixture and is destroyed after this runs, so the platform must
  // let go of its pointer first.
  void TearDown() override { platform::SetClock(nullptr); }

  std::string In(const std::string& name) const { return (dir.Path() / name).string(); }
  std::string usersSys() const { return In("node1/users.sys"); }
  std::string pcboardSys() const { return In("node1/pcboard.sys"); }
  std::string users() const { return In("users"); }
  // Created by the door, so spelt as PCBOARD.DAT spells it.
  std::string callerLog() const { return In("CALLER1"); }

  void MakeFiles(const Form& form) {
    std::vector<Field> fields = UsersSysFields(form.version);
    // The alias fields go in by version alone; a 300-byte file of version 1450 gets none.
    if (form.version >= 1500) fields.insert(fields.end(), kAliasFields.begin(), kAliasFields.end());
    WriteFile(usersSys(), Record(form.fileSize, 5, fields));
    WriteFile(pcboardSys(), Record(128, 0, kPcboardSysBesideUsersSysFields));
    WriteFile(In("node1/pcboard.dat"), PcboardDat({{29, DosStyle(UpperCase(users()))},
                                                   {30, DosStyle(UpperCase(In("caller")))}},
                                                  "\r\n"));
    // Two records of 400 bytes: Jane Roe's is the second and starts at byte 400, matching the user
    // record number 2 in PCBOARD.SYS. The different first record makes a wrong record number show
    // up.
    WriteFile(users(), Concatenated({Record(400, 1, {}), Record(400, 2, kUserRecordFields)}));
    // Starts every set of files without a caller log; removing a file that does not exist is no
    // error here.
    std::filesystem::remove(callerLog());
    Session().dropFilePath = UpperCase(usersSys());
    Session().programTitle = "TAVOLIAN TRIVIA";
  }

  // Runs the operation and hands back a copy of the RunTimeFault it throws, for the test to
  // examine. Any other exception passes through. With no fault the test is marked as failed but
  // goes on with a default RunTimeFault.
  template <typename Operation>
  RunTimeFault FaultOf(Operation operation) {
    try {
      operation();
    } catch (const RunTimeFault& fault) {
      return fault;
    }
    ADD_FAILURE() << "no fault";
    return {};
  }

  ScratchDirectory dir;
  FakeClock clock{21, 7, 45};
};

// Checks the whole session after reading, grouped by the file each value comes from. Only the
// version and the alias depend on the form.
inline void ExpectJaneRoe(const SessionRecord& s, const Form& form) {
  EXPECT_EQ(s.dropFileType, DropFileType::kUsersSys);
  EXPECT_EQ(s.usersSysVersion, form.version);
  // From PCBOARD.SYS.
  EXPECT_EQ(s.screenDisplay, -1);
  EXPECT_EQ(s.pageBell, -1);
  EXPECT_EQ(s.sysopNextFlag, "");
  EXPECT_EQ(s.errorCorrecting, 0);
  EXPECT_EQ(s.graphicsMode, 0);
  EXPECT_EQ(s.connectSpeed, "2400");
  EXPECT_EQ(s.portSpeed, "38400");
  EXPECT_EQ(s.userRecordNumber, 2);
  EXPECT_EQ(s.firstName, "JANE");
  EXPECT_EQ(s.logonMinute, 1200);
  // Both files hold a logon time: PCBOARD.SYS has 20:00 and USERS.SYS has 20:15. The one from
  // PCBOARD.SYS stands, and it agrees with logonMinute, as 1200 minutes are 20 hours.
  EXPECT_EQ(s.logonTimeText, "20:00");
  EXPECT_EQ(s.timeAllowed, 90);
  // PCBOARD.SYS holds 100 at offset 63, counted in units of 1024 bytes, so the session holds
  // 102400.
  EXPECT_EQ(s.downloadLimitBytes, 100 * 1024);
  EXPECT_EQ(s.minutesAtEntry, 80);
  EXPECT_EQ(s.nodeNumber, 1);
  EXPECT_EQ(s.comPort, 2);
  EXPECT_EQ(s.minutesUsed, 0);  // USERS.SYS sessions do not take these from PCBOARD.SYS
  EXPECT_EQ(s.languageText, "");
  // From the users file: the dates only.
  EXPECT_EQ(s.lastCallDate, "03-14-94");
  EXPECT_EQ(s.lastNewScanDate, "940310");
  EXPECT_EQ(s.expirationDate, "991231");
  // From USERS.SYS.
  EXPECT_EQ(s.elapsedMinutesToday, 40);
  EXPECT_EQ(s.userName, "JANE ROE");
  EXPECT_EQ(s.callerCity, "SHELBYVILLE");
  EXPECT_EQ(s.password, "HUSH");
  EXPECT_EQ(s.dataPhone, "555-1111");
  EXPECT_EQ(s.homePhone, "555-2222");
  // USERS.SYS holds this as the byte 1 at offset 140; the session keeps it as a letter.
  EXPECT_EQ(s.expertMode, "Y");
  EXPECT_EQ(s.defaultProtocol, "Z");
  EXPECT_EQ(s.securityLevel, 120);
  EXPECT_EQ(s.timesOn, 300);
  EXPECT_EQ(s.pageLength, 24);
  EXPECT_EQ(s.totalUploads, 8);
  EXPECT_EQ(s.totalDownloads, 9);
  EXPECT_EQ(s.downloadBytesToday, 123456);
  EXPECT_EQ(s.userComment, "QUIZ FAN");
  EXPECT_EQ(s.usersSysValue224, 77);
  EXPECT_EQ(s.userInfoNumber10, 88);
  EXPECT_EQ(s.usersSysLong228, 100000);
  EXPECT_EQ(s.usersSysLong232, -5);
  EXPECT_EQ(s.usersSysByte236, 9);
  EXPECT_EQ(s.usersSysValue250, 12);
  // That is 4464, what remains of 70000 in 16 bits.
  EXPECT_EQ(s.messagesLeft, 70000 - 65536);
  EXPECT_EQ(s.aliasName, form.alias);
}

inline void PlayTheUsersSysSession() {
  SessionRecord& s = Session();
  s.printerOn = -1;
  s.minutesAdjust = -5;
  s.minutesUsed = 27;
  s.minutesLeft = 30;
  // Replaces the 120 read from USERS.SYS. kUserRecordChanges expects this 130 at byte 107, so the
  // two must change together.
  s.securityLevel = 130;
}

// The caller's users-file record after a USERS.SYS session: USERS.SYS's values replace the
// users file's own.
inline const std::vector<Field> kUserRecordChanges = {Text(25, "SHELBYVILLE", 24),
                                                      Text(61, "555-1111", 13),
                                                      Text(74, "555-2222", 13),
                                                      Text(98, "Y", 1),
                                                      Byte(107, 130),
                                                      Int16(108, 300),
                                                      Byte(110, 24),
                                                      Int16(111, 8),
                                                      Int16(113, 9),
                                                      Text(123, "QUIZ FAN", 30)};

}  // namespace pcboard_test
