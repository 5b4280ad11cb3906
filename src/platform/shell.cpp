#include "platform/shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/serial_port.h"

namespace platform {

namespace {

constexpr int kWaitSliceMs = 100;
// A shell that ignores SIGHUP gets this long before SIGKILL, so that a hang-up ends the door
// within a second. The keeper gives its shell less, so that it is gone before the keeper is.
constexpr auto kHangupGrace = std::chrono::milliseconds(500);
constexpr int kKeeperGraceSlices = 3;
constexpr int kHighestInheritedFd = 1024;

const char* ShellPath() {
  const char* shell = std::getenv("SHELL");
  return shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
}

// tcsetpgrp from a background process group raises SIGTTOU unless it is blocked.
void GiveTerminalTo(int fd, pid_t group) {
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetpgrp(fd, group);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// The rest runs in child processes, between fork and exec: async-signal-safe calls only.

// The terminal becomes standard input, output and error; every other descriptor but the
// report pipe is closed; the signals the door ignores or blocks are back to normal.
void TakeTerminal(int inputFd, int outputFd, int& report) {
  const int in = fcntl(inputFd, F_DUPFD, 3);
  const int out = fcntl(outputFd, F_DUPFD, 3);
  report = fcntl(report, F_DUPFD_CLOEXEC, 3);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  for (int fd = 3; fd < kHighestInheritedFd; ++fd) {
    if (fd != report) close(fd);
  }
  for (int signalNumber :
       {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGALRM}) {
    signal(signalNumber, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The shell in a process group of its own, in the foreground of its terminal when it has one.
[[noreturn]] void ExecShell(const char* shell, int report, bool controlling) {
  setpgid(0, 0);
  if (controlling) GiveTerminalTo(0, getpid());
  execl(shell, shell, static_cast<char*>(nullptr));
  const int error = errno;
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  _exit(127);
}

volatile sig_atomic_t keeperHangup = 0;

void OnKeeperHangup(int) { keeperHangup = 1; }

// For a terminal that is not the door's controlling terminal: a session of its own, whose
// leader (this keeper) makes the terminal its controlling terminal, runs the shell in it, and
// gives the terminal up again before it ends. The exit of a session leader that still holds
// its terminal would hang the terminal up, and with it the door's local display.
[[noreturn]] void RunKeeper(const char* shell, int report) {
  setsid();
  const bool controlling = ioctl(0, TIOCSCTTY, 0) == 0;
  const pid_t child = fork();
  if (child == 0) ExecShell(shell, report, controlling);
  if (child < 0) {
    const int error = errno;
    ssize_t ignored = write(report, &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report);
  setpgid(child, child);
  if (controlling) GiveTerminalTo(0, child);

  struct sigaction hangup {};
  hangup.sa_handler = OnKeeperHangup;
  sigemptyset(&hangup.sa_mask);
  sigaction(SIGHUP, &hangup, nullptr);
  bool passedOn = false;
  int slices = 0;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (keeperHangup != 0 && !passedOn) {
      kill(-child, SIGHUP);
      kill(-child, SIGCONT);
      passedOn = true;
    }
    if (passedOn && ++slices > kKeeperGraceSlices) kill(-child, SIGKILL);
    poll(nullptr, 0, kWaitSliceMs);
  }
  if (controlling) {
    signal(SIGHUP, SIG_IGN);
    GiveTerminalTo(0, getpgrp());
    ioctl(0, TIOCNOTTY);
  }
  _exit(0);
}

// The door's side.

// The errno that the child reported through the pipe, or 0 once exec closed it.
int StartFailure(int report) {
  int error = 0;
  ssize_t got;
  while ((got = read(report, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report);
  return got == sizeof error ? error : 0;
}

// Waits for the child. When the caller goes, hangupTarget (the shell's process group, or the
// keeper, which passes it on) gets SIGHUP, and SIGKILL if it is still there after a grace.
void WaitForShell(pid_t child, pid_t hangupTarget) {
  bool hungUp = false;
  auto hungUpAt = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return;
    if (!hungUp && PortCarrierLost() != 0) {
      kill(hangupTarget, SIGHUP);
      hungUp = true;
      hungUpAt = std::chrono::steady_clock::now();
    } else if (hungUp && std::chrono::steady_clock::now() - hungUpAt > kHangupGrace) {
      kill(hangupTarget, SIGKILL);
    }
    const int fd = hungUp ? -1 : PortInputFd();
    pollfd watched{fd, 0, 0};
    poll(&watched, fd >= 0 ? 1 : 0, kWaitSliceMs);
  }
}

}  // namespace

bool RunShell(int inputFd, int outputFd, std::string& error) {
  if (inputFd < 0 || outputFd < 0) {
    error = "There is no local terminal to run a shell on.";
    return false;
  }
  const char* shell = ShellPath();
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("Cannot start a shell: ") + std::strerror(errno) + ".";
    return false;
  }
  const bool ourTerminal = tcgetsid(inputFd) == getsid(0);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    int reportFd = report[1];
    TakeTerminal(inputFd, outputFd, reportFd);
    if (ourTerminal) ExecShell(shell, reportFd, true);
    RunKeeper(shell, reportFd);
  }
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    error = std::string("Cannot start a shell: ") + std::strerror(errno) + ".";
    return false;
  }
  if (ourTerminal) {
    setpgid(child, child);
    GiveTerminalTo(inputFd, child);
  }
  const int failure = StartFailure(report[0]);
  WaitForShell(child, ourTerminal ? -child : child);
  if (ourTerminal) GiveTerminalTo(inputFd, getpgrp());
  if (failure != 0) {
    error = std::string("Cannot start the shell ") + shell + ": " + std::strerror(failure) + ".";
    return false;
  }
  return true;
}

}  // namespace platform
