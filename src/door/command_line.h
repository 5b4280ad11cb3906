// The door's command line and its configuration file, whose lines are read at start-up and kept
// until the game closes the file. Both live in the session record.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Answers the command lines that ask for no session: --help, -h and /? print the usage text
// (exit code 0), --version the version (0), and no arguments at all the usage text on standard
// error (2). Nothing for a command line that asks for a session.
std::optional<int> AnswerInformationRequest(int argc, char** argv);
std::string UsageText();

// The program's arguments joined by single blanks, as the door sees its command line.
void SetProgramArguments(int argc, char** argv);
const std::string& ProgramCommandLine();
// The configuration path (the first word, in its own case) and the other words upper-cased,
// but for a "/CONNECT:" word, whose host name may hold any letters ("LOCALHOST").
std::string CommandLinePath();
std::string CommandLineOptions();
// The first word after the path that begins with "/CONNECT:" in any case, as it was typed;
// empty when there is none.
std::string CommandLineConnectWord();
// True when the command line asks for a command-line local session: "LOCAL", in any case, as
// the configuration path or among the words after it (a path such as /usr/local/... is none).
bool CommandLineLocalSession();

// Replaces every %NAME% in text by the value that lookup gives for NAME (nullptr: not set).
// Nothing, with the reason in error, for a name that is not set or a % without its closing %.
std::optional<std::string> ExpandPlaceholders(
    std::string_view text, const std::function<const char*(const std::string&)>& lookup,
    std::string& error);

// Reads the configuration file at path; a missing file faults with 53, one of fewer than four
// lines with 62, both at checkpoint 10.
void OpenConfigurationFile(const std::string& path);
// The configuration lines not yet read (GTUSER.BBS reads lines 5 and 6 from here).
bool ConfigurationAtEnd();
std::string ReadConfigurationLine();
void CloseConfigurationFile();
