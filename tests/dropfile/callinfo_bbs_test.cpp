// CALLINFO.BBS: all 36 lines, the optional ones missing, and the speed codes.
#include "text_drop_file_test_support.h"

namespace text_drop_file_test {
namespace {

namespace fs = std::filesystem;

// Feeds the RoundTrip suite instantiated below; each row ends in a lambda with the record values
// expected once that row's drop file has been read.
const RoundTripCase kRoundTrips[] = {
    {"CallInfo36Lines", "callinfo_bbs", "CALLINFO.BBS", DropFileType::kCallInfoBbs,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, DropFileType::kCallInfoBbs);
       EXPECT_EQ(s.connectSpeed, "2400");
       EXPECT_EQ(s.localMode, 0);
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.isSysop, 1);
       EXPECT_EQ(s.minutesAtEntry, 45);
       EXPECT_EQ(s.minutesUsed, 15);
       EXPECT_EQ(s.logonTimeText, "20:15");
       EXPECT_EQ(s.logonMinute, 20 * 60 + 15);
       EXPECT_EQ(s.lastCallDate, "05-10-95");
       EXPECT_EQ(s.callInfoLine16Value, 77);
       EXPECT_EQ(s.comPort, 2);
       EXPECT_EQ(s.portSpeed, "38400");
       EXPECT_EQ(s.errorCorrecting, -1);
       EXPECT_EQ(s.nodeNumber, 3);
       EXPECT_EQ(s.screenDisplay, -1);
     }},
    {"CallInfoWithoutOptionalLines", "callinfo_bbs_short", "CALLINFO.BBS",
     DropFileType::kCallInfoBbs,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.connectSpeed, "LOCAL");
       EXPECT_EQ(s.localMode, 1);
       // The case without the optional lines still expects a usable port and node, both 1, with an
       // empty port speed and no error correction.
       EXPECT_EQ(s.comPort, 1);
       EXPECT_EQ(s.portSpeed, "");
       EXPECT_EQ(s.nodeNumber, 1);
       EXPECT_EQ(s.errorCorrecting, 0);
       EXPECT_EQ(s.logonTimeText, "21:00");
     }},
};

// The lambda names each test after its row's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(CallInfoBbs, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return info.param.name; });

struct SpeedCodeCase {
  std::string code;
  std::string connectSpeed;
  int16_t localMode;
};

class CallInfoSpeedCode : public TextDropFileTest,
                          public ::testing::WithParamInterface<SpeedCodeCase> {};

// Every code comes back as it was read, and all 36 lines stay in place.
TEST_P(CallInfoSpeedCode, IsTranslatedAndWrittenBackUnchanged) {
  // Only the second line, index 1, is replaced, so a difference in the result comes from the speed
  // code.
  std::vector<std::string> lines = Lines(Fixture("callinfo_bbs.txt"), "\r\n");
  lines[1] = GetParam().code;
  fs::path path = PlaceDropFile("CALLINFO.BBS", Joined(lines));

  ReadDropFile(DropFileType::kCallInfoBbs);
  EXPECT_EQ(Session().connectSpeed, GetParam().connectSpeed);
  EXPECT_EQ(Session().localMode, GetParam().localMode);
  // The full fixture gives 45 minutes at entry above, so the time written back equals the time
  // read and the byte comparison below can hold.
  Session().minutesLeft = 45;
  WriteDropFile(DropFileType::kCallInfoBbs);
  EXPECT_EQ(ReadBytes(path), Joined(lines));
}

// Codes 0 to 4 become speeds and 5 makes the session local; other text, such as 6 or 14400, is
// kept as the speed itself.
INSTANTIATE_TEST_SUITE_P(
    CallInfoBbs, CallInfoSpeedCode,
    ::testing::Values(SpeedCodeCase{"0", "2400", 0}, SpeedCodeCase{"1", "300", 0},
                      SpeedCodeCase{"2", "1200", 0}, SpeedCodeCase{"3", "9600", 0},
                      SpeedCodeCase{"4", "19200", 0}, SpeedCodeCase{"5", "LOCAL", 1},
                      SpeedCodeCase{"6", "6", 0}, SpeedCodeCase{"14400", "14400", 0}));

}  // namespace
}  // namespace text_drop_file_test
