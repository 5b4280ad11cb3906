#include "door/command_line.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "door/door_setup.h"
#include "door/session_end.h"
#include "door/session_log.h"
#include "dropfile/session_record.h"
#include "platform/dos_files.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/run_time_fault.h"
#include "screen/screen_primitives.h"

namespace {

constexpr int16_t kConfigurationCheckpoint = 10;
constexpr size_t kConfigurationLines = 4;

// Control characters have no place in a text file, but for tab, the line ends, ESC (colours
// in a board's name) and the DOS end-of-file mark.
bool IsBinary(std::string_view contents) {
  return std::any_of(contents.begin(), contents.end(), [](char c) {
    constexpr std::string_view kAllowed = "\t\r\n\x1b\x1a";
    return static_cast<unsigned char>(c) < 0x20 && kAllowed.find(c) == std::string_view::npos;
  });
}

std::string LineCountText(size_t count) {
  if (count == 0) return "is empty";
  return "has only " + std::to_string(count) + (count == 1 ? " line" : " lines");
}

}  // namespace

std::string UsageText() {
  return "Usage: tavoli CONFIG-FILE [/FD | /CONNECT:[HOST:]PORT [/TELNET]] [/RAW]\n"
         "              [/UTF8 | /CP437]\n"
         "       tavoli LOCAL\n"
         "       tavoli --setup DIR\n"
         "       tavoli --check [--to-cp437] QUESTION-FILE...\n"
         "       tavoli --help | -h | /?\n"
         "       tavoli --version\n"
         "\n"
         "Tavolian Trivia, a BBS door: a multiple-choice trivia game with a top-ten table.\n"
         "Run it in the door's directory, where its data files are.\n"
         "\n"
         "  CONFIG-FILE  the configuration file: line 1 the drop file (every %NAME% is the\n"
         "               environment variable NAME), line 2 the BBS's name, lines 3 and 4\n"
         "               the sysop's first and last name\n"
         "  /FD          the caller is on standard input and output (pty, pipe or socket)\n"
         "  /CONNECT:[HOST:]PORT\n"
         "               connect to PORT on HOST (127.0.0.1 when not given): the connection\n"
         "               is the caller's, plain TCP\n"
         "  /TELNET      the /CONNECT connection speaks telnet\n"
         "  /RAW         the caller's socket is plain TCP: no telnet negotiation\n"
         "  /UTF8        the caller's terminal speaks UTF-8\n"
         "  /CP437       the caller's terminal speaks code page 437\n"
         "  LOCAL        a session for the sysop at this terminal, without a BBS\n"
         "  --setup DIR  make DIR a door directory: copy in the shipped question and\n"
         "               screen files and the sample configuration, never overwriting\n"
         "               a file that is there\n"
         "  --check      checks question files as the door reads them: each problem and\n"
         "               warning with its line and question; exit code 1 on a problem\n"
         "  --to-cp437   with --check: first converts UTF-8 text in the files to code\n"
         "               page 437, the door's character set\n"
         "\n"
         "Without /FD the connection comes from the drop file: a DOOR32.SYS socket, or the\n"
         "serial line of its port. The words after CONFIG-FILE may come in any order and case.\n"
         "See tavoli(6).\n";
}

std::optional<int> AnswerInformationRequest(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(UsageText().c_str(), stderr);
    return 2;
  }
  std::string_view first = argv[1];
  if (first == "--help" || first == "-h" || first == "/?") {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (first == "--setup") return SetUpDoorDirectory(argc > 2 ? argv[2] : nullptr);
  if (first == "--version") {
    std::printf("Tavolian Trivia %s\n", TAVOLI_VERSION);
    return 0;
  }
  return std::nullopt;
}

std::optional<std::string> ExpandPlaceholders(
    std::string_view text, const std::function<const char*(const std::string&)>& lookup,
    std::string& error) {
  std::string expanded;
  for (size_t at = 0; at < text.size();) {
    size_t open = text.find('%', at);
    if (open == std::string_view::npos) {
      expanded.append(text.substr(at));
      break;
    }
    expanded.append(text.substr(at, open - at));
    size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) {
      error = "the placeholder " + std::string(text.substr(open)) + " has no closing %";
      return std::nullopt;
    }
    std::string name(text.substr(open + 1, close - open - 1));
    const char* value = name.empty() ? nullptr : lookup(name);
    if (value == nullptr) {
      error = name.empty()
                  ? "%% names no environment variable"
                  : "%" + name + "% names the environment variable " + name + ", which is not set";
      return std::nullopt;
    }
    expanded += value;
    at = close + 1;
  }
  return expanded;
}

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

namespace {

constexpr std::string_view kConnectPrefix = "/CONNECT:";

std::vector<std::string> WordsAfterPath() {
  std::vector<std::string> words;
  const std::string& commandLine = ProgramCommandLine();
  size_t at = commandLine.find(' ');
  while (at != std::string::npos) {
    size_t start = at + 1;
    at = commandLine.find(' ', start);
    words.push_back(commandLine.substr(start, at == std::string::npos ? at : at - start));
  }
  return words;
}

bool IsConnectWord(const std::string& word) {
  return platform::UpperCase(word).starts_with(kConnectPrefix);
}

}  // namespace

std::string CommandLineOptions() {
  std::string options;
  for (const std::string& word : WordsAfterPath()) {
    if (IsConnectWord(word)) continue;
    if (!options.empty()) options += ' ';
    options += platform::UpperCase(word);
  }
  return options;
}

std::string CommandLineConnectWord() {
  for (const std::string& word : WordsAfterPath()) {
    if (IsConnectWord(word)) return word;
  }
  return "";
}

bool CommandLineLocalSession() {
  return platform::UpperCase(CommandLinePath()) == "LOCAL" ||
         CommandLineOptions().find("LOCAL") != std::string::npos;
}

void OpenConfigurationFile(const std::string& path) {
  SessionRecord& session = Session();
  std::optional<std::string> contents = platform::ReadWholeFile(path);
  if (!contents) {
    NoteFaultDetail("the configuration file " + path + " is missing or cannot be read");
    Fault(kFileNotFound, kConfigurationCheckpoint);
  }
  if (IsBinary(*contents)) {
    ShowLocalError("The configuration file is not a text file!");
    NoteSessionEnd("configuration error");
    LogFailure("configuration error: " + path + " is not a text file");
    platform::Pause(3);
    EndForConfigurationError();
  }
  session.configurationLines = platform::SplitLines(*contents);
  session.nextConfigurationLine = 0;
  if (session.configurationLines.size() < kConfigurationLines) {
    NoteFaultDetail("the configuration file " + path + " " +
                    LineCountText(session.configurationLines.size()) +
                    "; it needs 4: the drop file, the BBS's name, the sysop's first and last name");
    Fault(kInputPastEnd, kConfigurationCheckpoint);
  }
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
