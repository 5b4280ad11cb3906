// Which drop file filled the session record, and so which writer puts it back at exit.
#pragma once

#include <cstdint>

enum class DropFileType : int16_t {
  kLocal = 0,  // a command-line local session: no drop file
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallInfoBbs = 4,
  // 5 belongs to no family.
  kDorinfoDef = 6,
  kSfDoorsDat = 7,
  kUserInfoDat = 8,
  kGtUserBbs = 9,
  kTriBbsSys = 10,
  kDoor32Sys = 11,
};
