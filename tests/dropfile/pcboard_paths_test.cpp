// Where the PCBoard files are found.
#include "dropfile/pcboard_paths.h"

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

TEST(PcboardPaths, DropTheDrivePrefixAndDeriveNamesFromTheDropFile) {
  ScratchDirectory dir;
  std::filesystem::create_directory("Pcb");
  struct Case {
    const char* dosPath;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\PCB\\USERS", "/PCB/USERS"},
      {"C:PCB\\USERS", "Pcb/USERS"},
      {"PCB\\USERS", "Pcb/USERS"},
      {"1:PCB", "1:PCB"},  // no drive letter
  };
  for (const Case& c : cases) EXPECT_EQ(PcboardFilePath(c.dosPath), c.path) << c.dosPath;

  EXPECT_EQ(BesideUsersSys("C:\\NODE1\\USERS.SYS", "PCBOARD.SYS"), "C:\\NODE1\\PCBOARD.SYS");
  EXPECT_EQ(PcboardDatPath("C:\\NODE1\\PCBOARD.SYS", DropFileType::kPcboardSys),
            "C:\\NODE1\\PCBOARD.DAT");
  EXPECT_EQ(PcboardDatPath("C:\\NODE1\\USERS.SYS", DropFileType::kUsersSys),
            "C:\\NODE1\\PCBOARD.DAT");
  EXPECT_EQ(CallerLogName("C:\\PCB\\CALLER", 0), "C:\\PCB\\CALLER");
  EXPECT_EQ(CallerLogName("C:\\PCB\\CALLER", 12), "C:\\PCB\\CALLER12");
}

}  // namespace
