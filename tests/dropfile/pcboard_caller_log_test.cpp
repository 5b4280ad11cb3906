// The caller log at a log-off from a PCBOARD.SYS session, beside the fresh PCBOARD.SYS.
#include "dropfile/pcboard_sys_session.h"

namespace {

using namespace pcboard_test;

TEST_F(PcboardSysTest, LogOffLeavesAFreshRecordAndFourCallerLogLines) {
  struct Case {
    const char* name;
    int16_t nodeNumber;
    std::string logName;
    Bytes logBefore;
    size_t recordsKept;  // whole records of the old log before the new ones
  };
  const std::string earlier = LogLine("earlier caller") + LogLine("earlier line");
  const std::vector<Case> cases = {
      {"node 2 appends to CALLER2", 2, "caller2", AsBytes(earlier), 2},
      {"node 0 writes CALLER itself", 0, "caller", AsBytes(earlier), 2},
      {"a missing log is created as PCBOARD.DAT spells it", 2, "CALLER2", {}, 0},
      {"a torn last record is overwritten", 2, "caller2", AsBytes(earlier + "torn"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    MakeFiles({}, kTail148);
    for (const char* log : {"caller2", "caller", "CALLER2"}) std::filesystem::remove(In(log));
    if (!c.logBefore.empty()) WriteFile(In(c.logName), c.logBefore);
    Bytes usersBefore = ReadFile(users());

    ReadDropFile(DropFileType::kPcboardSys);
    PlayThePcboardSysSession();
    Session().nodeNumber = c.nodeNumber;
    Session().goodbyeRequested = 1;
    WritePcboardSys();

    Bytes fresh = Concatenated({AsBytes("-1-1-1 0X" + std::string(119, ' ')), kTail148});
    EXPECT_BYTES(ReadFile(pcboardSys()), fresh);
    EXPECT_BYTES(ReadFile(users()), WithFields(usersBefore, 400, {Byte(107, 110)}));
    std::string node = std::to_string(c.nodeNumber);
    Bytes log(c.logBefore.begin(), c.logBefore.begin() + 64 * c.recordsKept);
    log = Concatenated(
        {log, AsBytes(LogLine("      Logged off from (TAVOLIAN TRIVIA)") +
                      LogLine("      Minutes Used: 27") +
                      LogLine("05-14-95 (21:07) (" + node + ") JOHN DOE Off Normally") +
                      LogLine(std::string(62, '*')))});
    EXPECT_BYTES(ReadFile(In(c.logName)), log);
  }
}

}  // namespace
