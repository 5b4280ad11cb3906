// The start-up check of the door directory: the door must be able to write there (its lock,
// its score file and bulletins, its logs) before a caller plays, rather than fail when the
// caller's score is entered.
#pragma once

// When the current directory cannot be written, tells the caller in one line that the game is
// out of order, tells the sysop which directory and which user on standard error, in the
// system log and in the session log, and ends the door with the configuration-error code,
// writing nothing back.
void RequireWritableDoorDirectory();
