// SFDOORS.DAT.
#include "text_drop_file_test_support.h"

namespace text_drop_file_test {
namespace {

const RoundTripCase kRoundTrips[] = {
    {"SfDoors", "sfdoors_dat", "SFDOORS.DAT", DropFileType::kSfDoorsDat,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, DropFileType::kSfDoorsDat);
       EXPECT_EQ(s.userRecordNumber, 17);
       EXPECT_EQ(s.connectSpeed, "14400");
       EXPECT_EQ(s.comPort, 2);
       EXPECT_EQ(s.ansiDetected, -1);
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.logonSeconds, 36300);
       EXPECT_EQ(s.logonTimeText, "10:5");
       EXPECT_EQ(s.logonMinute, 21 * 60 + 7);
       EXPECT_EQ(s.errorCorrecting, 1);
       EXPECT_EQ(s.nodeNumber, 4);
       EXPECT_EQ(s.lastCallDate, "05-14-95");
       EXPECT_EQ(s.callerCity, "Springfield");
     }},
};

INSTANTIATE_TEST_SUITE_P(SfDoorsDat, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace text_drop_file_test
