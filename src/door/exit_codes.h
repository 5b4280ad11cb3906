// The program's exit codes: what a BBS, or the script that starts the door, learns of how it
// ended.
#pragma once

// Every orderly end: the caller quit, was sent back, hung up or ran out of time.
constexpr int kExitOrderlyEnd = 0;
// A log-off (the caller asked the door to hang up): 1 for CALLINFO.BBS and USERINFO.DAT
// sessions, 62 for the others, as those BBSes expect.
constexpr int kExitLogOffCallInfo = 1;
constexpr int kExitLogOff = 62;
// The command line asks for nothing the program knows.
constexpr int kExitUsage = 2;
// The door cannot run as it is set up: the configuration file, the drop file's kind, the
// door directory, the terminal or console it was given. Nobody played.
constexpr int kExitConfigurationError = 3;
// A run-time fault ended the door (logged in VELKOR.ERR).
constexpr int kExitRunTimeFault = 4;
