// TRIBBS.SYS, whose lines are not trimmed.
#include "text_drop_file_test_support.h"

namespace text_drop_file_test {
namespace {

// The two cases mirror each other: the first expects ansiDetected -1 and errorCorrecting 0, the
// local one 0 and -1.
const RoundTripCase kRoundTrips[] = {
    {"TriBbsUntrimmed", "tribbs_sys", "TRIBBS.SYS", DropFileType::kTriBbsSys,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.dropFileType, DropFileType::kTriBbsSys);
       EXPECT_EQ(s.isSysop, 1);
       EXPECT_EQ(s.firstName, "JOHN");
       EXPECT_EQ(s.expertMode, "N");
       EXPECT_EQ(s.ansiDetected, -1);
       EXPECT_EQ(s.connectSpeed, "0 ");  // not local: the line keeps its blank
       EXPECT_EQ(s.portSpeed, "0 ");
       EXPECT_EQ(s.errorCorrecting, 0);
       EXPECT_EQ(s.sysopName, "JANE Q SYSOP");
       EXPECT_EQ(s.sysopFirstName, "JANE");
       // The sysop's name splits at its first blank, so the middle initial goes with the last
       // name.
       EXPECT_EQ(s.sysopLastName, "Q SYSOP");
       EXPECT_EQ(s.nodeNumber, 2);
       EXPECT_EQ(s.lastCallDate, "01-01-80");
     }},
    {"TriBbsLocal", "tribbs_sys_local", "TRIBBS.SYS", DropFileType::kTriBbsSys,
     [](const SessionRecord& s) {
       EXPECT_EQ(s.connectSpeed, "LOCAL");
       EXPECT_EQ(s.portSpeed, "LOCAL");
       EXPECT_EQ(s.ansiDetected, 0);
       EXPECT_EQ(s.errorCorrecting, -1);
       EXPECT_EQ(s.sysopName, "JANE");
     }},
};

// GoogleTest builds each test's name from this string, so names must be unique within the table
// and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(TriBbsSys, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return info.param.name; });

// The name is written as two literals because D, a hex digit, would otherwise be taken into the
// \x1b escape. The control byte ends the first name as a blank would.
const RereadCase kRereads[] = {
    {"TriBbsNameSplitAtAControlByte", "tribbs_sys", 1,
     "JANE\x1b"
     "DOE",
     DropFileType::kTriBbsSys, &SessionRecord::firstName, "JANE", "JANE DOE"},
};

INSTANTIATE_TEST_SUITE_P(TriBbsSys, Reread, ::testing::ValuesIn(kRereads),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace text_drop_file_test
