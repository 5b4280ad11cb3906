#include "door/local_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "door/door_start_up.h"
#include "platform/local_display.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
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
  if (!stdio) {
    std::string ignored;
    if (isatty(0) && isatty(1)) platform::OpenLocalDisplay(0, 1, ignored);
    return true;
  }
  const char* console = std::getenv("TAVOLI_CONSOLE");
  if (console == nullptr || *console == '\0') return true;
  int fd = open(console, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || !isatty(fd)) {
    if (fd >= 0) close(fd);
    return true;
  }
  std::string ignored;
  if (!platform::OpenLocalDisplay(fd, fd, ignored)) close(fd);
  return true;
}
