// Where the PCBoard files are: DOS paths from the configuration and from PCBOARD.DAT turned
// into Linux paths, and the names derived from the drop-file path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfile/drop_file_type.h"

// A DOS path as a Linux path. A drive prefix is dropped: "C:\PCB\USERS" is /PCB/USERS from the
// root directory, and "C:USERS" is USERS in the current directory. Backslashes separate
// directories and names match without regard to case (platform::ResolveDosPath).
std::string PcboardFilePath(std::string_view dosPath);

// dropFilePath without its last 9 characters (USERS.SYS), followed by name.
std::string BesideUsersSys(std::string_view dropFilePath, std::string_view name);

// PCBOARD.DAT: the environment value PCBDAT when it is set and not empty; otherwise beside the
// drop file (PCBOARD.SYS with DAT for its last three characters, or beside USERS.SYS).
std::string PcboardDatPath(std::string_view dropFilePath, DropFileType dropFileType);

// The caller log of a node: callerLogPath followed by the node number when it is above 0.
std::string CallerLogName(std::string_view callerLogPath, int16_t nodeNumber);
