// What the PCBoard fuzz targets share: a private directory holding a PCBoard node (PCBOARD.SYS,
// PCBOARD.DAT, a users file of four records, USERS.SYS); each target puts the fuzzer's input into
// one of the files, runs the reader and, when the reader accepts, the writer. A RunTimeFault, or
// the end of the program for an empty connect speed, is a proper answer; a crash, a sanitizer
// report or a file that changed its length where only records are rewritten in place is a finding.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/run_time_fault.h"

namespace pcboard_fuzzing {

class StillClock : public platform::Clock {
 public:
  platform::LocalTime Now() override { return {1995, 5, 14, 21, 7, 45}; }
  void Sleep(std::chrono::milliseconds) override {}
};

// The directory of this process, made once and removed at the exit, with a clock that never
// waits.
inline const std::string& Node() {
  static const std::string* directory = [] {
    struct stat info {};
    std::string pattern = stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/tavoli-pcboard-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    static StillClock clock;
    platform::SetClock(&clock);
    unsetenv("PCBDAT");
    return new std::string(pattern);  // kept to the end, for the removal at the exit
  }();
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ignored;
                                      std::filesystem::remove_all(Node(), ignored);
                                    }) == 0;
  (void)removedAtExit;
  return *directory;
}

inline std::string InNode(const std::string& name) { return Node() + "/" + name; }

inline void Put(const std::string& name, const std::string& bytes) {
  std::ofstream(InNode(name), std::ios::binary) << bytes;
}

inline void Put(const std::string& name, const uint8_t* data, size_t size) {
  Put(name, std::string(reinterpret_cast<const char*>(data), size));
}

// A field of text at offset in record, blank-padded to size.
inline void Place(std::string& record, size_t offset, std::string text, size_t size) {
  text.resize(size, ' ');
  record.replace(offset, size, text);
}

inline void PlaceInt16(std::string& record, size_t offset, int value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Caller record 2 on node 1 at 2400 through a 38400 port.
inline std::string GoodPcboardSys() {
  std::string record(128, ' ');
  Place(record, 0, "-1 0-1 0", 8);
  Place(record, 13, "38400", 5);
  Place(record, 18, "2400", 5);
  PlaceInt16(record, 23, 2);
  Place(record, 25, "JANE", 15);
  PlaceInt16(record, 109, 45);
  record[111] = 1;
  record[125] = '1';
  return record;
}

// The users file and the caller log are in the node's directory.
inline std::string GoodPcboardDat() {
  std::string text;
  for (int line = 1; line <= 119; ++line) {
    text += line == 29 ? InNode("USERS") : line == 30 ? InNode("CALLER") : line == 78 ? "-1" : "0";
    text += "\r\n";
  }
  return text;
}

inline std::string UsersFile() {
  std::string users(4 * 400, ' ');
  for (size_t record = 0; record < 4; ++record) users[record * 400 + 107] = 20;
  return users;
}

// The node's files afresh, then the session of a door that was pointed at dropFile.
inline void ResetNode(const std::string& dropFile) {
  Put("PCBOARD.SYS", GoodPcboardSys());
  Put("PCBOARD.DAT", GoodPcboardDat());
  Put("USERS", UsersFile());
  ResetSession();
  Session().dropFilePath = InNode(dropFile);
  Session().programTitle = "TAVOLIAN TRIVIA";
}

inline uintmax_t SizeOf(const std::string& name) {
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(InNode(name), error);
  return error ? 0 : size;
}

// The reader, then, when it accepted the files, the writer for a caller who stays and for one
// who logs off. The files that are rewritten in place keep their lengths.
inline void ReadAndWriteBack(void (*read)(), void (*write)(), const char* dropFile) {
  try {
    read();
  } catch (const RunTimeFault&) {
    return;
  } catch (const ProgramExit&) {
    return;
  }
  const char* inPlace[] = {dropFile, "PCBOARD.SYS", "USERS"};
  uintmax_t sizes[3];
  for (int i = 0; i < 3; ++i) sizes[i] = SizeOf(inPlace[i]);
  int16_t node = Session().nodeNumber;
  std::string callerLog = "CALLER" + (node > 0 ? std::to_string(node) : "");
  for (int16_t goodbye : {0, 1}) {
    Session().goodbyeRequested = goodbye;
    try {
      write();
    } catch (const RunTimeFault&) {
    }
    for (int i = 0; i < 3; ++i) {
      if (SizeOf(inPlace[i]) != sizes[i]) std::abort();
    }
    if (SizeOf(callerLog) % 64 != 0) std::abort();
  }
  std::filesystem::remove(InNode(callerLog));
}

}  // namespace pcboard_fuzzing
