// The settings a session takes from PCBOARD.DAT.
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

}  // namespace
