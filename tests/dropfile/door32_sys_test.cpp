// DOOR32.SYS: the record it fills, the caller's line its comm type and handle choose, the
// writers' quirks, and the bad files that fault without touching the record.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dropfile/drop_files.h"
#include "platform/run_time_fault.h"
#include "text_drop_file_test_support.h"

namespace {

using text_drop_file_test::TextDropFileTest;

// The end follows every line, the last one too, and an empty list gives an empty file, which the
// Empty case below relies on.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A valid file of eleven lines. Tests overwrite them by index: 5 is the real name, 6 the alias, 8
// the minutes, 9 the emulation and 10 the node.
std::vector<std::string> Door32(std::string commType, std::string handle,
                                std::string minutes = "58", std::string software = "Mystic 1.12") {
  return {commType, handle, "38400", software, "1", "James Coyle",
          "g00r00", "255",  minutes, "1",      "3"};
}

class Door32SysTest : public TextDropFileTest {
 protected:
  // Places and reads the file in one step, so session settings that steer the reader, such as
  // useFossil, must be set before the call.
  void Read(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    PlaceDropFile("DOOR32.SYS", Lines(lines, end));
    ReadDropFile(DropFileType::kDoor32Sys);
  }
};

TEST_F(Door32SysTest, FillsTheRecordFromEitherLineEnd) {
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    // Without the reset, values left by the CR LF pass could satisfy the checks of the LF pass.
    ResetSession();
    Session().useFossil = 1;
    Read(Door32("2", "-1"), end);
    const SessionRecord& record = Session();
    EXPECT_EQ(record.dropFileType, DropFileType::kDoor32Sys);
    EXPECT_EQ(record.userName, "James Coyle");
    EXPECT_EQ(record.aliasName, "g00r00");
    EXPECT_EQ(record.bbsSoftware, "Mystic 1.12");
    EXPECT_EQ(record.userRecordNumber, 1);
    EXPECT_EQ(record.isSysop, 1);
    EXPECT_EQ(record.securityLevel, 255);
    EXPECT_EQ(record.minutesAtEntry, 58);
    EXPECT_EQ(record.graphicsMode, -1);
    EXPECT_EQ(record.nodeNumber, 3);
    EXPECT_EQ(record.connectSpeed, "38400");
    EXPECT_EQ(record.comPort, 1);
    EXPECT_EQ(record.localMode, 0);
    // None of the eleven lines carries a time or a date, so these two values come from outside the
    // drop file.
    EXPECT_EQ(record.logonTimeText, "21:07");
    EXPECT_EQ(record.lastCallDate, "05-14-95");
    // Handle -1 names no descriptor, so the caller is not on a handle although the comm type is 2.
    EXPECT_EQ(record.callerOnHandle, 0);
  }
}

// Emulation 0 is plain text, 1-4 ANSI colour; a node below 1 is node 1; names lose their
// control bytes; an empty real name gives way to the alias.
TEST_F(Door32SysTest, EmulationNodeAndNames) {
  std::vector<std::string> lines = Door32("0", "0");
  lines[5] = "\x1b[2JEvil\x07 Name";
  lines[9] = "0";
  lines[10] = "0";
  Read(lines);
  // The leading ESC leaves nothing behind, while BEL becomes a space next to the one already
  // there, hence two spaces before Name.
  EXPECT_EQ(Session().userName, "[2JEvil  Name");
  EXPECT_EQ(Session().graphicsMode, 0);
  EXPECT_EQ(Session().nodeNumber, 1);

  for (const char* emulation : {"2", "3", "4"}) {
    ResetSession();
    lines = Door32("0", "0");
    lines[5] = "";
    lines[9] = emulation;
    Read(lines);
    EXPECT_EQ(Session().graphicsMode, -1) << emulation;
    EXPECT_EQ(Session().userName, "g00r00");
  }
}

struct MinutesCase {
  const char* minutes;
  const char* software;
  int16_t expected;
};

class Door32Minutes : public Door32SysTest, public ::testing::WithParamInterface<MinutesCase> {};

// Negative minutes are none, a huge count is clamped, and WWIV's seconds become minutes.
TEST_P(Door32Minutes, AreClampedAndWwivSecondsConverted) {
  // Comm type and handle stay at 0 for each case, so only the minutes and the software name decide
  // the result.
  Read(Door32("0", "0", GetParam().minutes, GetParam().software));
  EXPECT_EQ(Session().minutesAtEntry, GetParam().expected);
}

// 3480 seconds / 60 = 58 minutes, with WWIV matched in either case but not as the start of a
// longer word: WWIVish BBS keeps 3480. The clamp stops at 32767, the largest int16_t.
INSTANTIATE_TEST_SUITE_P(TextDropFiles, Door32Minutes,
                         ::testing::Values(MinutesCase{"-5", "Mystic 1.12", 0},
                                           MinutesCase{"99999999999", "Mystic 1.12", 32767},
                                           MinutesCase{"546", "ENiGMA 0.0.12-beta", 546},
                                           MinutesCase{"3480", "WWIV 5.7.2.3456", 58},
                                           MinutesCase{"3480", "wwiv", 58},
                                           MinutesCase{"3480", "WWIVish BBS", 3480}));

TEST_F(Door32SysTest, TheCommandLineAndTheCommTypeChooseTheLine) {
  // A socket pair gives a descriptor that is a real open socket but not a TCP one, which both the
  // comm type 2 case and the last case need.
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  std::string socket = std::to_string(sockets[0]);

  // WWIV's comm type 0 with "/FD": standard input and output.
  Session().useFossil = 1;
  Read(Door32("0", "0"));
  EXPECT_EQ(Session().localMode, 0);
  EXPECT_EQ(Session().comPort, 1);
  EXPECT_EQ(Session().callerOnHandle, 0);

  // The same file as before, but with useFossil back at 0 after the reset: now the session is
  // local.
  ResetSession();
  Read(Door32("0", "0"));
  EXPECT_EQ(Session().localMode, 1);
  EXPECT_EQ(Session().connectSpeed, "LOCAL");

  ResetSession();
  Read(Door32("2", socket));
  // The reader turns useFossil on by itself here; the test did not set it after the reset.
  EXPECT_EQ(Session().useFossil, 1);
  EXPECT_EQ(Session().callerOnHandle, 1);
  EXPECT_EQ(Session().callerHandle, sockets[0]);
  EXPECT_EQ(Session().localMode, 0);

  ResetSession();
  Read(Door32("2", "-1"));
  EXPECT_EQ(Session().useFossil, 1);
  EXPECT_EQ(Session().callerOnHandle, 0);

  ResetSession();
  // Under comm type 1 the second line is a serial port number, not a descriptor.
  Read(Door32("1", "2"));
  EXPECT_EQ(Session().useFossil, 0);
  EXPECT_EQ(Session().comPort, 2);
  EXPECT_EQ(Session().comPortText, "COM2");

  // Comm type 0 with a socket that is no TCP connection stays local.
  ResetSession();
  Read(Door32("0", socket));
  EXPECT_EQ(Session().localMode, 1);
  EXPECT_EQ(Session().callerOnHandle, 0);
  close(sockets[0]);
  close(sockets[1]);
}

// WWIV's "DOOR32 (Socket)" writes comm type 0 with the caller's TCP socket.
TEST_F(Door32SysTest, ATcpSocketUnderCommTypeZeroIsTheCallersLine) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks a free one at bind; getsockname must then fetch it into
  // address before connect can use it.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  // No accept is needed, because the listener's backlog lets the connection complete.
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  Read(Door32("0", std::to_string(caller), "3480", "WWIV 5.9.0.3636"));
  EXPECT_EQ(Session().localMode, 0);
  EXPECT_EQ(Session().useFossil, 1);
  EXPECT_EQ(Session().callerOnHandle, 1);
  EXPECT_EQ(Session().callerHandle, caller);
  // The reason text keeps the contradiction between comm type and handle visible, with the
  // descriptor's number at its end.
  EXPECT_EQ(Session().connectionReason,
            "DOOR32.SYS says comm type 0 but names the open socket " + std::to_string(caller));
  close(caller);
  close(listener);
}

struct BadCase {
  const char* name;
  std::vector<std::string> lines;
  int16_t errorNumber;
};

class Door32Fault : public Door32SysTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(Door32Fault, FaultsWithoutTouchingTheRecord) {
  // A marker that would be lost if the reader filled in the name before finding the fault.
  Session().userName = "before";
  try {
    Read(GetParam().lines);
    // FAIL returns from the test body, so the checks after the catch run only when a RunTimeFault
    // was caught.
    FAIL() << "no fault";
  } catch (const RunTimeFault& fault) {
    EXPECT_EQ(fault.errorNumber, GetParam().errorNumber);
    EXPECT_EQ(fault.checkpoint, 32);
  }
  EXPECT_EQ(Session().dropFileType, DropFileType::kLocal);
  EXPECT_EQ(Session().userName, "before");
  // Several cases use comm type 2, which sets useFossil to 1 on a good read, so 0 shows that the
  // fault came first.
  EXPECT_EQ(Session().useFossil, 0);
}

// The count should not exceed 11, since resize would then add empty lines instead of cutting; 10
// drops just the node line.
std::vector<std::string> FirstLines(size_t count) {
  std::vector<std::string> lines = Door32("2", "-1");
  lines.resize(count);
  return lines;
}

// A descriptor that is open but no socket: a file of the test's own.
std::string OpenFileHandle() {
  // Opened once and kept open, because the number is put into the test parameter before the test
  // runs; closing it would turn the case into one of a closed handle.
  static int fd = open("/dev/null", O_RDONLY);
  return std::to_string(fd);
}

// Error 62 stands for a file with too few lines, 68 for a handle or port that cannot be used.
// ClosedHandle needs descriptor 987 to be unopened in the test process.
INSTANTIATE_TEST_SUITE_P(
    TextDropFiles, Door32Fault,
    ::testing::Values(BadCase{"Empty", {}, 62}, BadCase{"TenLines", FirstLines(10), 62},
                      BadCase{"ClosedHandle", Door32("2", "987"), 68},
                      BadCase{"HandleNotASocket", Door32("2", OpenFileHandle()), 68},
                      BadCase{"SerialPortOutOfRange", Door32("1", "40"), 68}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
