/*
 * Tests how a session log line is laid out and bounded, and where it goes when its file can't be
 * written. The log names are relative and are looked up in a ScratchDirectory, while a
 * FakeSystemLog catches the lines that fall through to the system log. The session is shared
 * state, so the tests that change it call ResetSession at both ends.
 */
#include "door/session_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dropfile/session_record.h"
#include "support/scratch_directory.h"

namespace {

TEST(SessionLogTest, ALineIsDateTimeNodeEventAndText) {
  struct Case {
    platform::LocalTime time;
    // Node 0 means that no node is known yet, and the line then shows "-" in its place.
    int node;
    const char* event;
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {{2024, 5, 13, 20, 30, 0},
       1,
       "start",
       "caller ALICE",
       "2024-05-13 20:30:00 node 1 start: caller ALICE"},
      {{1999, 12, 31, 23, 59, 9},
       12,
       "end",
       "quit; 3 minutes in the door; exit code 0",
       "1999-12-31 23:59:09 node 12 end: quit; 3 minutes in the door; exit code 0"},
      {{2024, 1, 2, 3, 4, 5},
       0,
       "error",
       "no node yet",
       "2024-01-02 03:04:05 node - error: no node yet"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SessionLogLine(c.time, c.node, c.event, c.text), c.line);
  }
}

TEST(SessionLogTest, ALogLineIsOneLineOfBoundedLength) {
  EXPECT_EQ(BoundedLogLine("two\r\nlines"), "two  lines");
  // The length 11 is given because the NUL in second place would otherwise end the string after
  // "a". NUL, ESC and DEL turn into one blank each.
  EXPECT_EQ(BoundedLogLine(std::string("a\0b\x1b[2J\x7f\tc\x82", 11)), "a b [2J \tc\x82")
      << "control characters become blanks; a tab and code page 437 stay";
  const std::string longest(kMostLogLineBytes, 'x');
  EXPECT_EQ(BoundedLogLine(longest), longest);

  const std::string tooLong = std::string(1 << 20, 'y') + "\r\n";
  // The mark counts the line as it came in, CR and LF included: 1048576 + 2 = 1048578. It is 26
  // bytes long itself, so 26 fewer y bytes are kept and the result is exactly kMostLogLineBytes
  // long.
  const std::string mark = " [line cut: 1048578 bytes]";
  EXPECT_EQ(BoundedLogLine(tooLong), std::string(kMostLogLineBytes - mark.size(), 'y') + mark);
}

// A system log of the test's own: a datagram socket that TAVOLI_SYSLOG_SOCKET names.
class FakeSystemLog {
 public:
  explicit FakeSystemLog(const std::filesystem::path& path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string text = path.string();
    // One byte is left free so that the zeroed address keeps its closing NUL.
    text.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    setenv("TAVOLI_SYSLOG_SOCKET", text.c_str(), 1);
  }
  ~FakeSystemLog() {
    unsetenv("TAVOLI_SYSLOG_SOCKET");
    close(fd_);
  }
  // The next message, or empty when none waits.
  std::string Next() {
    char buffer[4096];
    // One recv takes one datagram, so two messages can't run together. With none waiting it
    // returns -1 at once instead of blocking.
    ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
  }

 private:
  int fd_ = -1;
};

TEST(SessionLogTest, ALineThatItsFileCannotTakeGoesToTheSystemLog) {
  ScratchDirectory directory;
  FakeSystemLog systemLog(directory.Path() / "log");
  ResetSession();
  Session().nodeNumber = 3;

  AppendToLog("TAVOLI.LOG", "the first line", "\n");
  EXPECT_EQ(directory.Read("TAVOLI.LOG"), "the first line\n");
  EXPECT_EQ(systemLog.Next(), "") << "a line its file took";

  std::filesystem::create_directory(directory.Path() / "VELKOR.ERR");  // cannot be opened
  AppendToLog("VELKOR.ERR", "Velkor: ERROR #  53  in Line 10", "\r\n");
  std::string message = systemLog.Next();
  // A syslog priority is facility * 8 + severity, here 1 * 8 + 3.
  EXPECT_EQ(message.substr(0, 4), "<11>") << "user facility, error priority";
  EXPECT_NE(message.find(" tavoli[" + std::to_string(getpid()) + "]: "), std::string::npos)
      << message;
  EXPECT_NE(message.find("Tavolian Trivia node 3: VELKOR.ERR cannot be written (Device I/O "
                         "Error): Velkor: ERROR #  53  in Line 10"),
            std::string::npos)
      << message;
  EXPECT_EQ(message.back(), '0') << "no line end: " << message;

  std::filesystem::remove(directory.Path() / "TAVOLI.LOG");
  // Opening /dev/full succeeds and the write fails, unlike the directory above, which already
  // fails at the open.
  std::filesystem::create_symlink("/dev/full", directory.Path() / "TAVOLI.LOG");  // a full disk
  AppendToLog("TAVOLI.LOG", "a line", "\n");
  EXPECT_NE(systemLog.Next().find("node 3: TAVOLI.LOG cannot be written (Disk Full): a line"),
            std::string::npos);
  ResetSession();
}

TEST(SessionLogTest, AResetSessionForgetsTheEndReasonAndTheFaultDetail) {
  ScratchDirectory directory;
  ResetSession();
  NoteSessionEnd("hang-up");
  NoteFaultDetail("the score file is damaged");
  ResetSession();

  NoteSessionEnd("quit");
  LogSessionEnd(0);
  EXPECT_NE(directory.Read("TAVOLI.LOG").find(" end: quit; "), std::string::npos)
      << directory.Read("TAVOLI.LOG");
  EXPECT_EQ(FaultDescription(53, "File not found", 10).find("damaged"), std::string::npos);
  ResetSession();
}

}  // namespace
