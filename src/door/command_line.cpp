#include "door/command_line.h"

#include <optional>

#include "dropfile/session_record.h"
#include "platform/dos_files.h"
#include "platform/dos_text.h"
#include "platform/run_time_fault.h"

namespace {

constexpr int16_t kConfigurationCheckpoint = 10;

}  // namespace

void SetProgramArguments(int argc, char** argv) {
  std::string& commandLine = Session().programArguments;
  commandLine.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  size_t start = commandLine.find_first_not_of(' ');
  commandLine = start == std::string::npos ? "" : commandLine.substr(start);
}

const std::string& ProgramCommandLine() { return Session().programArguments; }

std::string CommandLinePath() {
  const std::string& commandLine = ProgramCommandLine();
  return commandLine.substr(0, commandLine.find(' '));
}

std::string CommandLineOptions() {
  const std::string& commandLine = ProgramCommandLine();
  size_t blank = commandLine.find(' ');
  return blank == std::string::npos ? "" : platform::UpperCase(commandLine.substr(blank + 1));
}

bool CommandLineLocalSession() {
  return platform::UpperCase(CommandLinePath()) == "LOCAL" ||
         CommandLineOptions().find("LOCAL") != std::string::npos;
}

void OpenConfigurationFile(const std::string& path) {
  SessionRecord& session = Session();
  std::optional<std::string> contents = platform::ReadWholeFile(path);
  if (!contents) Fault(kFileNotFound, kConfigurationCheckpoint);
  session.configurationLines = platform::SplitLines(*contents);
  session.nextConfigurationLine = 0;
  if (session.configurationLines.size() < 4) Fault(kInputPastEnd, kConfigurationCheckpoint);
}

bool ConfigurationAtEnd() {
  const SessionRecord& session = Session();
  return session.nextConfigurationLine >= session.configurationLines.size();
}

std::string ReadConfigurationLine() {
  if (ConfigurationAtEnd()) Fault(kInputPastEnd, kConfigurationCheckpoint);
  SessionRecord& session = Session();
  return session.configurationLines[session.nextConfigurationLine++];
}

void CloseConfigurationFile() {
  SessionRecord& session = Session();
  session.configurationLines.clear();
  session.nextConfigurationLine = 0;
}
