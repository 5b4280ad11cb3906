// GTUSER.BBS: one line cut into fields at its blanks; nothing is written back.
#include "platform/run_time_fault.h"
#include "text_drop_file_test_support.h"

namespace text_drop_file_test {
namespace {

struct GtUserCase {
  std::string line;
  platform::LocalTime clock;
  int32_t securityLevel;
  std::string userName;
  int16_t isSysop;
  std::string connectSpeed;
  std::string portSpeed;
  int16_t localMode;
  int16_t graphicsMode;
  std::string lastCallDate;
  std::string logonTimeText;
  int16_t minutesAtEntry;
};

class GtUser : public TextDropFileTest, public ::testing::WithParamInterface<GtUserCase> {};

TEST_P(GtUser, FindsTheFieldsByTheirBlanks) {
  const GtUserCase& c = GetParam();
  clock.time = c.clock;
  PlaceDropFile("GTUSER.BBS", "  " + c.line + "  \r\n");

  ReadDropFile(DropFileType::kGtUserBbs);
  const SessionRecord& s = Session();
  EXPECT_EQ(s.dropFileType, DropFileType::kGtUserBbs);
  EXPECT_EQ(s.securityLevel, c.securityLevel);
  EXPECT_EQ(s.userName, c.userName);
  EXPECT_EQ(s.isSysop, c.isSysop);
  EXPECT_EQ(s.connectSpeed, c.connectSpeed);
  EXPECT_EQ(s.portSpeed, c.portSpeed);
  EXPECT_EQ(s.localMode, c.localMode);
  EXPECT_EQ(s.graphicsMode, c.graphicsMode);
  EXPECT_EQ(s.lastCallDate, c.lastCallDate);
  EXPECT_EQ(s.logonTimeText, c.logonTimeText);
  EXPECT_EQ(s.minutesAtEntry, c.minutesAtEntry);
  EXPECT_EQ(s.screenDisplay, -1);
}

constexpr platform::LocalTime kEvening{1995, 5, 14, 21, 7, 45};
constexpr platform::LocalTime kAfterMidnight{1995, 5, 15, 0, 5, 0};

INSTANTIATE_TEST_SUITE_P(
    GtUserBbs, GtUser,
    ::testing::Values(GtUserCase{"a JOHN DOE 12 2400,14400 ANSI 05-10-95 60 90 SY 20:30", kEvening,
                                 26, "JOHN DOE", 1, "14400", "2400", 0, -1, "05-10-95", "20:30",
                                 60 - 37},
                      GtUserCase{"0 ANN ; 3 LOCAL MONO 05-11-95 45 30 X 21:00", kEvening, 62,
                                 "ANN  ", 0, "LOCAL", "", 1, 0, "05-11-95", "21:00", 30 - 7},
                      GtUserCase{"# BOB SMITH 1 9600 ANSI 01-01-95 10 20 - 21:07", kEvening, 63,
                                 "BOB SMITH", 0, "9600", "", 0, -1, "01-01-95", "21:07", 10},
                      GtUserCase{"Z BOB SMITH 1 9600 ANSI 01-01-95 10 20 - 21:07", kEvening, 27,
                                 "BOB SMITH", 0, "9600", "", 0, -1, "01-01-95", "21:07", 10},
                      GtUserCase{"9 BOB SMITH 1 9600 ANSI 01-01-95 10 20 - 21:07", kEvening, 53,
                                 "BOB SMITH", 0, "9600", "", 0, -1, "01-01-95", "21:07", 10},
                      // Logged on before midnight: 15 minutes have passed, not minus 1425.
                      GtUserCase{"A CARL JONES 1 2400 ANSI 01-01-95 60 60 - 23:50", kAfterMidnight,
                                 52, "CARL JONES", 0, "2400", "", 0, -1, "01-01-95", "23:50", 45}));

class GtUserFault : public TextDropFileTest, public ::testing::WithParamInterface<std::string> {};

// Too few blanks to cut the line into its fields: a fault, and the record is left as it was.
TEST_P(GtUserFault, FaultsWithoutTouchingTheRecord) {
  PlaceDropFile("GTUSER.BBS", GetParam());
  try {
    ReadDropFile(DropFileType::kGtUserBbs);
    FAIL() << "no fault";
  } catch (const RunTimeFault& fault) {
    EXPECT_EQ(fault.errorNumber, 5);
    EXPECT_EQ(fault.checkpoint, 45);
  }
  EXPECT_EQ(Session().dropFileType, DropFileType::kLocal);
  EXPECT_EQ(Session().userName, "");
}

INSTANTIATE_TEST_SUITE_P(GtUserBbs, GtUserFault,
                         ::testing::Values("a JOHN DOE\r\n", "",
                                           "a JOHN DOE 12 2400 ANSI 05-10-95 60 90\r\n"));

}  // namespace
}  // namespace text_drop_file_test
