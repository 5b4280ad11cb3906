#include "platform/shell.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

bool RunShell(int inputFd, int outputFd, std::string& error) {
  if (inputFd < 0 || outputFd < 0) {
    error = "There is no local terminal to run a shell on.";
    return false;
  }
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  pid_t child = fork();
  if (child < 0) {
    error = std::string("Cannot start a shell: ") + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    dup2(inputFd, 0);
    dup2(outputFd, 1);
    dup2(outputFd, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    execl(shell, shell, "-i", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    error = std::string("Cannot start the shell ") + shell + ".";
    return false;
  }
  return true;
}

}  // namespace platform
