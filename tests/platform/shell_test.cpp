/*
 * Runs real shell processes through RunShell on a pseudo-terminal and checks how they are
 * attached, reported and ended. The fixture opens the terminal pair and points $SHELL at a script
 * written for the test. The script leaves its findings in files of the scratch directory or on the
 * terminal, where the test reads them once RunShell has returned. In the hang-up test a pipe plays
 * the caller's connection and a second thread closes it while the shell runs.
 */
#include "platform/shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "platform/serial_port.h"
#include "support/fake_connection.h"
#include "support/scratch_directory.h"

namespace {

// A pseudo-terminal as the sysop's console, and $SHELL set to a script of the test's.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const char* shell = std::getenv("SHELL");
    savedShell = shell != nullptr ? shell : "";
  }
  void TearDown() override {
    close(master);
    close(slave);
    setenv("SHELL", savedShell.c_str(), 1);
    platform::ResetPortKit();
  }

  // The script must be executable, since it is started by path through $SHELL. Calling this again
  // replaces the script.
  void ShellScript(const std::string& body) {
    directory.Write("shell.sh", "#!/bin/sh\n" + body);
    std::string path = (directory.Path() / "shell.sh").string();
    chmod(path.c_str(), 0755);
    setenv("SHELL", path.c_str(), 1);
  }

  std::string ConsoleOutput() const {
    std::string output;
    char buffer[4096];
    // The fixture keeps the slave open, so a blocking read would wait forever once the output is
    // used up; non-blocking, it fails and ends the loop.
    fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) output.append(buffer, got);
    return output;
  }

  int master = -1;
  int slave = -1;
  std::string savedShell;
  ScratchDirectory directory;
};

// The kernel's number of a terminal device, as /proc/<pid>/stat gives it.
long TtyNumber(int fd) {
  struct stat status {};
  fstat(fd, &status);
  unsigned major = major(status.st_rdev), minor = minor(status.st_rdev);
  return static_cast<long>((minor & 0xFF) | (major << 8) | ((minor & ~0xFFu) << 12));
}

TEST_F(ShellTest, TheShellRunsOnTheConsoleAsItsControllingTerminalInTheForeground) {
  // $$ is the script's own process id, so cat reports on the shell and not on itself.
  ShellScript("cat /proc/$$/stat > stat\necho hello from the shell\n");
  std::string error;
  ASSERT_TRUE(platform::RunShell(slave, slave, error)) << error;
  EXPECT_NE(ConsoleOutput().find("hello from the shell"), std::string::npos);

  // pid (comm) state ppid pgrp session tty_nr tpgid
  std::istringstream stat(directory.Read("stat").substr(directory.Read("stat").rfind(')') + 2));
  // Parsing starts after the last ')', because the command name in parentheses may itself hold
  // spaces or parentheses.
  std::string state;
  long parent = 0, group = 0, session = 0, tty = 0, foreground = 0;
  stat >> state >> parent >> group >> session >> tty >> foreground;
  EXPECT_EQ(tty, TtyNumber(slave)) << "the console is the shell's controlling terminal";
  EXPECT_EQ(foreground, group) << "the shell's process group is in the foreground";
  EXPECT_NE(session, getsid(0)) << "not the session of the door (and of the caller's terminal)";
}

TEST_F(ShellTest, AShellThatCannotStartIsReported) {
  setenv("SHELL", "/nonexistent", 1);
  std::string error;
  EXPECT_FALSE(platform::RunShell(slave, slave, error));
  EXPECT_EQ(error, "Cannot start the shell /nonexistent: No such file or directory.");
  EXPECT_FALSE(platform::RunShell(-1, -1, error));
  EXPECT_EQ(error, "There is no local terminal to run a shell on.");
}

TEST_F(ShellTest, AShellThatEndsWithAnyExitCodeHasRun) {
  // Shells use 127 for a command not found, so the exit code alone must not be taken for a failed
  // start.
  ShellScript("exit 127\n");
  std::string error;
  EXPECT_TRUE(platform::RunShell(slave, slave, error)) << error;
}

// The caller's connection: a pipe whose writing end goes when the caller hangs up, which the
// connection sees as the door's own channel does.
class PipeConnection : public FakeConnection {
 public:
  explicit PipeConnection(int fd) : fd_(fd) {}
  int InputFd() const override { return fd_; }
  // POLLHUP appears once the last writing end is closed. The zero timeout makes this a plain query
  // that never waits.
  bool CarrierLost() override {
    pollfd entry{fd_, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & POLLHUP);
  }

 private:
  int fd_;
};

TEST_F(ShellTest, ACallerWhoHangsUpEndsTheShell) {
  // exec keeps the process id just written, so the id read later is that of the sleep itself.
  ShellScript("echo $$ > pid\nexec sleep 30\n");
  int caller[2];
  ASSERT_EQ(pipe(caller), 0);
  PipeConnection connection(caller[0]);
  platform::SetConnection(&connection);
  std::thread hangUp([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(caller[1]);
  });
  std::string error;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(platform::RunShell(slave, slave, error)) << error;
  // The limit is well under the 30 seconds of sleep, so a shell left to finish by itself fails the
  // test.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15))
      << "the shell ran on after the hang-up";
  hangUp.join();
  close(caller[0]);
  pid_t shell = std::stoi(directory.Read("pid"));
  // Signal 0 sends nothing and just tests whether the process exists. It may take a moment to
  // disappear, so it gets up to 50 * 20 ms, one second.
  for (int i = 0; i < 50 && kill(shell, 0) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(kill(shell, 0), 0) << "the shell was left running";
}

}  // namespace
