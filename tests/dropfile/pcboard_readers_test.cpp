// ReadPcboardSys and ReadUsersSys: the faults of a missing or short file, what the local screen
// shows of them, and the PCBOARD.SYS that sends the caller back.
#include <functional>

#include "dropfile/pcboard_sys_session.h"
#include "dropfile/users_sys_session.h"

namespace {

using namespace pcboard_test;

TEST_F(PcboardSysTest, AFailedReadFaultsAndLeavesTheRecordEmpty) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int16_t errorNumber;
    int16_t checkpoint;
  };
  const std::vector<Case> cases = {
      {"PCBOARD.SYS missing", [&] { std::filesystem::remove(pcboardSys()); }, 53, 50},
      {"PCBOARD.SYS shorter than its record",
       [&] { std::filesystem::resize_file(pcboardSys(), 127); }, 62, 70},
      {"PCBOARD.DAT missing", [&] { std::filesystem::remove(pcboardDat()); }, 53, 60},
      {"PCBOARD.DAT of 118 lines", [&] { WriteFile(pcboardDat(), PcboardDat({}, "\r\n", 118)); },
       62, 60},
      {"users file missing", [&] { std::filesystem::remove(users()); }, 53, 112},
      {"users file ends inside the record", [&] { std::filesystem::resize_file(users(), 799); }, 62,
       112},
      {"user record number 0", [&] { WriteFile(pcboardSys(), PcboardSysWith({Int16(23, 0)})); }, 63,
       112},
      {"negative user record number",
       [&] { WriteFile(pcboardSys(), PcboardSysWith({Int16(23, -5)})); }, 63, 112},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    MakeFiles({});
    c.arrange();
    RunTimeFault fault = ReadFault();
    EXPECT_EQ(fault.errorNumber, c.errorNumber);
    EXPECT_EQ(fault.checkpoint, c.checkpoint);
    EXPECT_EQ(Session().dropFileType, DropFileType::kLocal);
    EXPECT_EQ(Session().userName, "");
    EXPECT_EQ(Session().connectSpeed, "");
  }
}

TEST_F(PcboardSysTest, AMissingPcboardSysIsShownOnTheLocalScreenForFourSeconds) {
  std::filesystem::remove(pcboardSys());
  ReadFault();
  EXPECT_EQ(ScreenText(19, 20, 27), "Error reading System File!!");
  EXPECT_EQ(platform::Screen().At(19, 20).attribute, 12);
  EXPECT_EQ(platform::Screen().BellCount(), 1);
  EXPECT_EQ(clock.Now().second, 45 + 3);  // four counted seconds are 3.96 real ones
}

TEST_F(PcboardSysTest, AnEmptyConnectSpeedSendsTheCallerBackAtOnce) {
  WriteFile(pcboardSys(), PcboardSysWith({Text(18, "", 5, '\0')}));
  try {
    ReadDropFile(DropFileType::kPcboardSys);
    ADD_FAILURE() << "the reader went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode, 0);
  }
  EXPECT_EQ(platform::Screen().BellCount(), 0);
}

TEST_F(UsersSysTest, AFailedReadFaultsAndLeavesTheRecordEmpty) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int16_t errorNumber;
    int16_t checkpoint;
    const char* screen;  // at the cursor, or nothing
  };
  const std::vector<Case> cases = {
      {"PCBOARD.SYS missing", [&] { std::filesystem::remove(pcboardSys()); }, 53, 80,
       "Error reading PCBOARD.SYS"},
      {"PCBOARD.SYS shorter than its record",
       [&] { std::filesystem::resize_file(pcboardSys(), 100); }, 62, 80,
       "Error reading PCBOARD.SYS"},
      {"USERS.SYS missing", [&] { std::filesystem::remove(usersSys()); }, 53, 100,
       "Error reading System File!!"},
      {"USERS.SYS shorter than the short record",
       [&] { std::filesystem::resize_file(usersSys(), 257); }, 62, 100, nullptr},
      {"version 1500 and shorter than the long record",
       [&] { std::filesystem::resize_file(usersSys(), 284); }, 62, 110, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSession();
    platform::Screen().Reset();
    MakeFiles(kForms[2]);
    c.arrange();
    RunTimeFault fault = FaultOf([] { ReadDropFile(DropFileType::kUsersSys); });
    EXPECT_EQ(fault.errorNumber, c.errorNumber);
    EXPECT_EQ(fault.checkpoint, c.checkpoint);
    EXPECT_EQ(Session().dropFileType, DropFileType::kLocal);
    EXPECT_EQ(Session().userName, "");
    std::string shown;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        shown += static_cast<char>(platform::Screen().At(row, column).character);
      }
    }
    if (c.screen) {
      EXPECT_NE(shown.find(c.screen), std::string::npos);
      EXPECT_EQ(platform::Screen().BellCount(), 1);
    } else {
      EXPECT_EQ(platform::Screen().BellCount(), 0);
    }
  }
}

}  // namespace
