// The one loud way to die: every run-time fault travels as a RunTimeFault carrying the error
// number and the checkpoint of the stretch of code it happened in, and is caught in GameMain,
// which hands it to ReportError. ProgramExit carries the exit code of an orderly end.
#pragma once

#include <cstdint>
#include <string>

struct RunTimeFault {
  int16_t errorNumber;
  int16_t checkpoint;
};

struct ProgramExit {
  int exitCode;
};

// The PC's error numbers of the faults the door really meets.
enum FaultNumber : int16_t {
  kSubscriptOutOfRange = 9,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kPathNotFound = 76,
};

// The PC's text of an error number, "Undefined error" for numbers without one.
std::string ErrorText(int16_t errorNumber);

[[noreturn]] inline void Fault(int16_t errorNumber, int16_t checkpoint) {
  throw RunTimeFault{errorNumber, checkpoint};
}
