// USERINFO.DAT over the DOOR.SYS beside it.
#include "text_drop_file_test_support.h"

namespace text_drop_file_test {
namespace {

// The last two strings of the case add the second file: a DOOR.SYS, from the fixture door_sys_52,
// which supplies what USERINFO.DAT lacks.
const RoundTripCase kRoundTrips[] = {
    {"UserInfoOverDoorSys", "userinfo_dat", "USERINFO.DAT", DropFileType::kUserInfoDat,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, DropFileType::kUserInfoDat);
       EXPECT_EQ(s.userName, "JOHN DOE");
       EXPECT_EQ(s.connectSpeed, "14400");
       EXPECT_EQ(s.errorCorrecting, 1);
       EXPECT_EQ(s.logonTimeText, "20:15");
       EXPECT_EQ(s.minutesAtEntry, 50);
       EXPECT_EQ(s.aliasName, "Johnny");
       EXPECT_EQ(s.userInfoNumber17, 100000);
       // The byte 0x94 is an o with two dots in code page 437. It must come through as that single
       // byte, not converted to UTF-8.
       EXPECT_EQ(s.callerCity, "Malm\x94, Sweden");  // from the DOOR.SYS
       EXPECT_EQ(s.securityLevel, 100);
     },
     "DOOR.SYS", "door_sys_52"},
};

INSTANTIATE_TEST_SUITE_P(UserInfoDat, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace text_drop_file_test
