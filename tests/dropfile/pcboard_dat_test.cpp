// The settings a session takes from PCBOARD.DAT.
#include "dropfile/pcboard_dat.h"

#include <string>
#include <vector>

#include "dropfile/pcboard_sys_session.h"

namespace {

using namespace pcboard_test;

TEST_F(PcboardSysTest, ABlankSysopNextMarkBecomesXWhenPcboardDatLine78IsMinusOne) {
  struct Case {
    std::string mark;
    std::string line78;
    std::string flag;
  };
  const std::vector<Case> cases = {
      {" ", "-1", "X"},
      {std::string(1, '\0'), "-1", "X"},
      {" ", "0", ""},
      {"N", "-1", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mark '" + c.mark + "', line 78 " + c.line78);
    ResetSession();
    MakeFiles({{78, c.line78}});
    WriteFile(pcboardSys(), PcboardSysWith({{8, c.mark}}));
    ReadDropFile(DropFileType::kPcboardSys);
    EXPECT_EQ(Session().sysopNextFlag, c.flag);
    WritePcboardSys();
    EXPECT_EQ(ReadFile(pcboardSys())[8], c.flag.empty() ? uint8_t(c.mark[0]) : uint8_t(c.flag[0]));
  }
}

TEST(TakePcboardDatLines, TakesThePathsTrimmedAndRecordLockingOnlyFromMinusOne) {
  struct Case {
    const char* line90;
    int16_t recordLocking;
  };
  for (const Case& c : {Case{"-1", 1}, Case{"0", 0}, Case{" -1", 0}, Case{"-1 ", 0}}) {
    std::vector<std::string> lines(kPcboardDatLines, "0");
    lines[28] = "  C:\\PCB\\USERS  ";
    lines[29] = "C:\\PCB\\CALLER ";
    lines[89] = c.line90;
    SessionRecord session;
    TakePcboardDatLines(lines, session);
    EXPECT_EQ(session.usersFilePath, "C:\\PCB\\USERS");
    EXPECT_EQ(session.callerLogPath, "C:\\PCB\\CALLER");
    EXPECT_EQ(session.recordLocking, c.recordLocking) << "line 90 '" << c.line90 << "'";
  }
}

}  // namespace
