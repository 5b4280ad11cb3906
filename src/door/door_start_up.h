// Door start-up: the command line, the configuration file, the drop-file reader, the port.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void DoorStartUp();
int16_t FileExists(std::string_view name);
void DosVersion(int16_t& major, int16_t& minor);
// The program's arguments joined by single blanks, as the door sees its command line.
void SetProgramArguments(int argc, char** argv);
const std::string& ProgramCommandLine();
// True when the command line asks for a command-line local session: "LOCAL", in any case, as
// the configuration path or among the words after it (a path such as /usr/local/... is none).
bool CommandLineLocalSession();
// The configuration lines not yet read (GTUSER.BBS reads lines 5 and 6 from here).
bool ConfigurationAtEnd();
std::string ReadConfigurationLine();
void CloseConfigurationFile();
