// The caller's record in the users file: its numbers stored back into their fields.
#include "dropfile/pcboard_sys_session.h"

namespace {

using namespace pcboard_test;

TEST_F(PcboardSysTest, NumbersBeyondTheirFieldAreClamped) {
  ReadDropFile(DropFileType::kPcboardSys);
  Bytes usersBefore = ReadFile(users());
  Session().totalUploads = 70000;
  Session().totalDownloads = -70000;
  WritePcboardSys();
  EXPECT_BYTES(ReadFile(users()),
               WithFields(usersBefore, 400, {Int16(111, 32767), Int16(113, -32768)}));
}

}  // namespace
