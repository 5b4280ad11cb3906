// The door's command line and its configuration file, whose lines are read at start-up and kept
// until the game closes the file. Both live in the session record.
#pragma once

#include <string>

// The program's arguments joined by single blanks, as the door sees its command line.
void SetProgramArguments(int argc, char** argv);
const std::string& ProgramCommandLine();
// The configuration path (the first word, in its own case) and the other words upper-cased.
std::string CommandLinePath();
std::string CommandLineOptions();
// True when the command line asks for a command-line local session: "LOCAL", in any case, as
// the configuration path or among the words after it (a path such as /usr/local/... is none).
bool CommandLineLocalSession();

// Reads the configuration file at path; a missing file faults with 53, one of fewer than four
// lines with 62, both at checkpoint 10.
void OpenConfigurationFile(const std::string& path);
// The configuration lines not yet read (GTUSER.BBS reads lines 5 and 6 from here).
bool ConfigurationAtEnd();
std::string ReadConfigurationLine();
void CloseConfigurationFile();
