#include "door/local_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "door/door_start_up.h"
#include "platform/local_display.h"

namespace {

constexpr const char* kConsoleVariable = "TAVOLI_CONSOLE";
// The BBS sets TERM to the caller's terminal type; the sysop's console may be another kind.
constexpr const char* kConsoleTypeVariable = "TAVOLI_CONSOLE_TERM";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool SameFile(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Tells the sysop why the console named by the setting is not used: on standard error, unless
// standard error is the caller's connection (BBSes often hand a door one descriptor for all
// three), where it would land on the caller's screen.
void ReportConsoleProblem(const std::string& console, const std::string& reason) {
  if (SameFile(2, 0) || SameFile(2, 1)) return;
  std::fprintf(stderr, "%s=%s is not used as the sysop's console: %s\n", kConsoleVariable,
               console.c_str(), reason.c_str());
}

// Opened without waiting for a modem's carrier, and not as the door's controlling terminal.
void OpenNamedConsole(const std::string& console) {
  int fd = open(console.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    ReportConsoleProblem(console, std::strerror(errno));
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const char* type = std::getenv(kConsoleTypeVariable);
  if (type != nullptr && *type != '\0') setenv("TERM", type, 1);
  std::string error;
  if (!isatty(fd)) {
    ReportConsoleProblem(console, "it is not a terminal");
  } else if (!platform::OpenLocalDisplay(fd, fd, error)) {
    ReportConsoleProblem(console, error);
  }
  close(fd);  // the display keeps copies of its own
}

}  // namespace

bool OpenSysopConsole(std::string& error) {
  std::string commandLine = Upper(ProgramCommandLine());
  size_t blank = commandLine.find(' ');
  std::string path = commandLine.substr(0, blank);
  std::string options = blank == std::string::npos ? "" : commandLine.substr(blank + 1);
  bool local = path == "LOCAL" || options.find("LOCAL") != std::string::npos;
  bool stdio = options.find("/FD") != std::string::npos;

  if (local) {
    if (!isatty(0) || !isatty(1)) {
      error = "A local session needs a terminal: run tavoli LOCAL in a terminal window.";
      return false;
    }
    return platform::OpenLocalDisplay(0, 1, error);
  }
  const char* console = std::getenv(kConsoleVariable);
  if (console != nullptr && *console != '\0') {
    OpenNamedConsole(console);
  } else if (!stdio && isatty(0) && isatty(1)) {
    std::string ignored;
    platform::OpenLocalDisplay(0, 1, ignored);
  }
  return true;
}
