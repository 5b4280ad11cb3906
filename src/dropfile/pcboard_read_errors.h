// What the PCBoard readers show on the local screen before they give up on a file.
#pragma once

#include <cstdint>
#include <string>

// Unless path names a readable file: the local screen cleared, a bell, "Error reading System
// File!!" in light red at row 19, column 20, four seconds, then fault 53 at checkpoint.
void RequireSystemFile(const std::string& path, int16_t checkpoint);

// The PCBOARD.SYS beside USERS.SYS could not be read: a bell and "Error reading PCBOARD.SYS" at
// the cursor, then four seconds.
void ShowPcboardSysError();
