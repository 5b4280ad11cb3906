// USERS.SYS's fields in both lengths as the session takes them and stores them back.
#include "dropfile/users_sys_session.h"

namespace {

using namespace pcboard_test;

// Runs the same session over every form in kForms and compares whole files, so a change outside
// the listed fields shows.
TEST_F(UsersSysTest, ReadsEachFormAndWritesBackWhatTheSessionChanged) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    ResetSession();
    MakeFiles(form);
    Bytes usersSysBefore = ReadFile(usersSys());
    Bytes pcboardSysBefore = ReadFile(pcboardSys());
    Bytes usersBefore = ReadFile(users());

    ReadDropFile(DropFileType::kUsersSys);
    ExpectJaneRoe(Session(), form);

    PlayTheUsersSysSession();
    WriteUsersSys();
    // Int16 keeps the low 16 bits, so 36524 is stored as the bytes AC 8E. The minutes at offset
    // 220 leave out this call, since the caller has not logged off.
    EXPECT_BYTES(ReadFile(usersSys()),
                 WithFields(usersSysBefore, 0,
                            {Byte(39, 1), Text(134, "21:07", 6), Int16(145, 130),
                             Int16(220, 40 - 5), Int16(222, 36524)}));
    EXPECT_BYTES(
        ReadFile(pcboardSys()),
        WithFields(pcboardSysBefore, 0, {Text(2, "-1", 2), Int16(54, 27), Int16(109, 30)}));
    EXPECT_BYTES(ReadFile(users()), WithFields(usersBefore, 400, kUserRecordChanges));
    EXPECT_FALSE(std::filesystem::exists(callerLog()));
  }
}

TEST_F(UsersSysTest, LogOffAddsThisCallToTodayAndLogsRemoteCallersOnly) {
  struct Case {
    const char* name;
    int16_t localMode;
    bool logged;
  };
  const std::vector<Case> cases = {{"remote caller", 0, true}, {"local session", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    MakeFiles(kForms[0]);
    Bytes usersSysBefore = ReadFile(usersSys());
    Bytes usersBefore = ReadFile(users());

    ReadDropFile(DropFileType::kUsersSys);
    PlayTheUsersSysSession();
    // Both are set after the read, so that the read cannot overwrite them.
    Session().localMode = c.localMode;
    Session().goodbyeRequested = 1;
    WriteUsersSys();

    // At log-off the 27 minutes of this call are added at offset 220: 40 - 5 + 27 = 62. The date
    // at offset 132 is written only now.
    EXPECT_BYTES(ReadFile(usersSys()), WithFields(usersSysBefore, 0,
                                                  {Byte(39, 1), Int16(132, 34832 /* 14 May 1995 */),
                                                   Text(134, "21:07", 6), Int16(145, 130),
                                                   Int16(220, 40 - 5 + 27), Int16(222, 36524)}));
    // The log-off leaves a fresh 128-byte record, 9 characters and 119 spaces, for local and
    // remote sessions alike.
    EXPECT_BYTES(ReadFile(pcboardSys()), AsBytes("-1-1-1 0 " + std::string(119, ' ')));
    EXPECT_BYTES(ReadFile(users()), WithFields(usersBefore, 400, kUserRecordChanges));
    if (c.logged) {
      EXPECT_BYTES(ReadFile(callerLog()),
                   AsBytes(LogLine("      Logged off from (TAVOLIAN TRIVIA)") +
                           LogLine("      Minutes Used: 27") +
                           LogLine("05-14-95 (21:07) (1) JANE ROE Off Normally") +
                           LogLine(std::string(62, '*'))));
    } else {
      EXPECT_FALSE(std::filesystem::exists(callerLog()));
    }
  }
}

TEST_F(UsersSysTest, TodaysMinutesAreClampedIntoTheirField) {
  ReadDropFile(DropFileType::kUsersSys);
  // 32760 + 100 passes 32767, the most a signed 16-bit field holds, so the limit itself is stored.
  Session().elapsedMinutesToday = 32760;
  Session().minutesUsed = 100;
  Session().goodbyeRequested = 1;
  WriteUsersSys();
  Bytes usersSysAfter = ReadFile(usersSys());
  // The low byte comes first, so 32767 reads FF 7F. The braces stand in parentheses because the
  // macro would otherwise split at their comma.
  EXPECT_BYTES(Bytes(usersSysAfter.begin() + 220, usersSysAfter.begin() + 222),
               (Bytes{0xFF, 0x7F}));
}

}  // namespace
