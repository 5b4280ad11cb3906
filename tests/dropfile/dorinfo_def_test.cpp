// DORINFOx.DEF: the node from the name, a local session and a bare speed.
#include "text_drop_file_test_support.h"

namespace text_drop_file_test {
namespace {

const RoundTripCase kRoundTrips[] = {
    {"Dorinfo2With13Lines", "dorinfo2_def", "DORINFO2.DEF", DropFileType::kDorinfoDef,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, DropFileType::kDorinfoDef);
       EXPECT_EQ(s.dropBbsName, "THE TAVOLIAN BBS");
       EXPECT_EQ(s.comPort, 1);
       EXPECT_EQ(s.localMode, 0);
       EXPECT_EQ(s.connectSpeed, "38400");
       EXPECT_EQ(s.portSpeed, "38400");
       EXPECT_EQ(s.userName, "JOHN DOE");
       EXPECT_EQ(s.graphicsMode, -1);
       EXPECT_EQ(s.securityLevel, 100);
       EXPECT_EQ(s.minutesAtEntry, 60);
       EXPECT_EQ(s.extraLastLine, "EXTRA");
       EXPECT_EQ(s.nodeNumber, 2);
       EXPECT_EQ(s.timesOn, 1);
       EXPECT_EQ(s.lastCallDate, "01-01-80");
       EXPECT_EQ(s.logonTimeText, "21:07");
     }},
    {"DorinfoWithoutDigitLocal", "dorinfo_def_local", "DORINFO.DEF", DropFileType::kDorinfoDef,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.nodeNumber, 1);
       EXPECT_EQ(s.localMode, 1);
       EXPECT_EQ(s.comPort, 0);
       EXPECT_EQ(s.isSysop, 1);
       EXPECT_EQ(s.connectSpeed, "LOCAL");
       EXPECT_EQ(s.userName, "JANE ");
       EXPECT_EQ(s.graphicsMode, 0);
     }},
    {"Dorinfo3BareSpeed", "dorinfo3_def", "DORINFO3.DEF", DropFileType::kDorinfoDef,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.nodeNumber, 3);
       EXPECT_EQ(s.comPort, 2);
       EXPECT_EQ(s.connectSpeed, "19200");
     }},
};

INSTANTIATE_TEST_SUITE_P(DorinfoDef, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return info.param.name; });

const RereadCase kRereads[] = {
    {"DorinfoFirstNameOfControlBytes", "dorinfo2_def", 6, "\x01\x02", DropFileType::kDorinfoDef,
     &SessionRecord::firstName, ""},
};

INSTANTIATE_TEST_SUITE_P(DorinfoDef, Reread, ::testing::ValuesIn(kRereads),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace text_drop_file_test
