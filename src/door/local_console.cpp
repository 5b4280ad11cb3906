#include "door/local_console.h"

#include <cstdio>
#include <cstdlib>

#include "door/command_line.h"
#include "door/session_log.h"
#include "platform/local_display.h"

namespace {

constexpr const char* kConsoleVariable = "TAVOLI_CONSOLE";
// The BBS sets TERM to the caller's terminal type; the sysop's console may be another kind.
constexpr const char* kConsoleTypeVariable = "TAVOLI_CONSOLE_TERM";

// Tells the sysop why the console named by the setting is not used: on standard error, unless
// standard error is the caller's connection, where it would land on the caller's screen.
void ReportConsoleProblem(const std::string& console, const std::string& reason) {
  std::string message = std::string(kConsoleVariable) + "=" + console +
                        " is not used as the sysop's console: " + reason;
  LogEvent("error", message);
  if (platform::StandardErrorIsCaller()) return;
  std::fprintf(stderr, "%s\n", message.c_str());
}

void OpenNamedConsole(const std::string& console) {
  const char* type = std::getenv(kConsoleTypeVariable);
  std::string error;
  if (!platform::OpenLocalDisplayOnDevice(console, type != nullptr ? type : "", error)) {
    ReportConsoleProblem(console, error);
  }
}

}  // namespace

bool OpenSysopConsole(std::string& error) {
  bool stdio = CommandLineOptions().find("/FD") != std::string::npos;
  if (CommandLineLocalSession()) {
    if (!platform::StandardStreamsAreTerminal()) {
      error = "A local session needs a terminal: run tavoli LOCAL in a terminal window.";
      return false;
    }
    return platform::OpenLocalDisplay(0, 1, error);
  }
  const char* console = std::getenv(kConsoleVariable);
  if (console != nullptr && *console != '\0') {
    OpenNamedConsole(console);
  } else if (!stdio && platform::StandardStreamsAreTerminal()) {
    std::string ignored;
    platform::OpenLocalDisplay(0, 1, ignored);
  }
  return true;
}
