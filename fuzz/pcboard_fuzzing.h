// What the PCBoard fuzz targets share: a private directory holding a PCBoard node (PCBOARD.SYS,
// PCBOARD.DAT, a users file of four records) for the reader through the files, and for the
// records in memory the parts of an input and the check of the bytes a writer owns.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "dropfile/pcboard_bytes.h"
#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/run_time_fault.h"

namespace pcboard_fuzzing {

class StillClock : public platform::Clock {
 public:
  platform::LocalTime Now() override { return {1995, 5, 14, 21, 7, 45}; }
  void Sleep(std::chrono::milliseconds) override {}
};

inline void UseStillClock() {
  static StillClock clock;
  platform::SetClock(&clock);
}

// The directory of this process, made once and removed at the exit, with a clock that never
// waits.
inline const std::string& Node() {
  static const std::string* directory = [] {
    struct stat info {};
    std::string pattern = stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/tavoli-pcboard-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    UseStillClock();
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

// Bytes [offset, offset + size) of the input, blank where the input is short.
inline std::vector<uint8_t> Part(const uint8_t* data, size_t size, size_t offset, size_t length) {
  std::vector<uint8_t> part(length, ' ');
  if (offset < size) std::copy_n(data + offset, std::min(length, size - offset), part.begin());
  return part;
}

struct Owned {
  size_t offset;
  size_t size;
};

// A record written back differs from the one read only in the bytes the writer owns.
inline void CheckOnlyOwnedChanged(RecordBytes before, RecordBytes after,
                                  std::initializer_list<Owned> owned) {
  if (before.size() != after.size()) std::abort();
  for (size_t at = 0; at < before.size(); ++at) {
    bool isOwned = std::any_of(owned.begin(), owned.end(), [at](const Owned& field) {
      return at >= field.offset && at < field.offset + field.size;
    });
    if (!isOwned && before[at] != after[at]) std::abort();
  }
}

// The users-file fields the writers store: city, phones, last call, expert mode, protocol, last
// scan, security, times on, page length, uploads, downloads, comment and expiration.
inline const std::initializer_list<Owned> kUsersFileOwned = {
    {25, 24}, {61, 13}, {74, 13}, {87, 6}, {98, 2}, {101, 6}, {107, 8}, {123, 30}, {185, 6}};

}  // namespace pcboard_fuzzing
