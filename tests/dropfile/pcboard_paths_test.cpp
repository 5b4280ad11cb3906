// Where the PCBoard files are found.
#include <cstdlib>
#include <filesystem>

#include "dropfile/pcboard_sys_session.h"

namespace {

using namespace pcboard_test;

TEST_F(PcboardSysTest, PcbdatNamesPcboardDatElsewhere) {
  std::string elsewhere = In("config.dat");
  std::filesystem::rename(pcboardDat(), elsewhere);
  setenv("PCBDAT", elsewhere.c_str(), 1);
  ReadDropFile(DropFileType::kPcboardSys);
  unsetenv("PCBDAT");
  EXPECT_EQ(Session().callerCity, "SPRINGFIELD");
}

}  // namespace
