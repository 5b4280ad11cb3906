// PCBOARD.SYS's fields as the session takes them and stores them back.
#include "dropfile/pcboard_sys_session.h"

namespace {

using namespace pcboard_test;

TEST_F(PcboardSysTest, ReadsEachFormAndWritesBackOnlyWhatTheSessionChanged) {
  struct Case {
    const char* name;
    Bytes tail;
    std::string lineEnd;
  };
  const std::vector<Case> cases = {
      {"128 bytes, PCBOARD.DAT with CR LF", {}, "\r\n"},
      {"144 bytes, PCBOARD.DAT with LF", kTail144, "\n"},
      {"148 bytes", kTail148, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    MakeFiles({}, c.tail, c.lineEnd);
    Bytes pcboardSysBefore = ReadFile(pcboardSys());
    Bytes usersBefore = ReadFile(users());
    Bytes logBefore = ReadFile(callerLog());

    ReadDropFile(DropFileType::kPcboardSys);
    ExpectJohnDoe(Session());

    PlayThePcboardSysSession();
    WritePcboardSys();
    EXPECT_BYTES(ReadFile(pcboardSys()),
                 WithFields(pcboardSysBefore, 0,
                            {Text(2, "-1", 2), Text(8, "X", 1), Int16(54, 27), Int16(109, 30)}));
    EXPECT_BYTES(ReadFile(users()), WithFields(usersBefore, 400, {Byte(107, 110)}));
    EXPECT_BYTES(ReadFile(callerLog()), logBefore);
  }
}

TEST_F(PcboardSysTest, UserRecordOneIsTheSysop) {
  WriteFile(pcboardSys(), PcboardSysWith({Int16(23, 1)}));
  ReadDropFile(DropFileType::kPcboardSys);
  EXPECT_EQ(Session().isSysop, 1);
}

}  // namespace
