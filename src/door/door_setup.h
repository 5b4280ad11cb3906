// `tavoli --setup DIR`: a door directory for the sysop, filled from the shipped files.
#pragma once

#include <string>

// Where the shipped question and screen files and the sample configuration are: the
// environment variable TAVOLI_DATA_DIR, else the data directory of the installation the
// program runs from.
std::string ShippedDataDirectory();

// Makes the directory if needed and copies into it every shipped file that it does not hold
// yet (whatever the case of the name there), never replacing one; lists what it added and
// what it kept, and the next steps, on standard output. Returns the exit code.
int SetUpDoorDirectory(const char* directory);
