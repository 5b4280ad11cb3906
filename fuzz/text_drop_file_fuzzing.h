// What every drop-file fuzz target does with an input: puts it into a drop file of the
// format's name in a private directory, runs the reader, and when the reader accepts the file
// writes it back and checks that a whole file of the format's line count came out, and that no
// name in the record holds a control byte. A
// RunTimeFault is the reader's or writer's proper answer to a bad file; anything else (a crash,
// a sanitizer report, a hang, a short file) is a finding.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/run_time_fault.h"

namespace fuzzing {

// Pauses cost nothing, so a reader's wait on the local screen does not slow the fuzzer.
class StillClock : public platform::Clock {
 public:
  platform::LocalTime Now() override { return {1995, 5, 14, 21, 7, 45}; }
  void Sleep(std::chrono::milliseconds) override {}
};

// A directory of this process's own, in memory when the system has /dev/shm, removed when the
// fuzzer ends.
inline const std::string& Directory() {
  static std::string directory;
  if (directory.empty()) {
    struct stat info {};
    std::string pattern = stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/tavoli-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    directory = pattern;
    std::atexit([] { std::filesystem::remove_all(directory); });
    static StillClock clock;
    platform::SetClock(&clock);
  }
  return directory;
}

struct TextFormat {
  const char* fileName;
  void (*read)();
  void (*write)();   // nullptr: never written back
  size_t shortForm;  // the lines written back: one of the two counts
  size_t longForm;
};

inline void RunTextFormat(const TextFormat& format, const uint8_t* data, size_t size) {
  std::string path = Directory() + "/" + format.fileName;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ResetSession();
  Session().dropFilePath = path;
  try {
    format.read();
    if (!format.write) return;
    format.write();
  } catch (const RunTimeFault&) {
    return;
  }
  for (const std::string* name :
       {&Session().userName, &Session().firstName, &Session().lastName, &Session().aliasName}) {
    for (char c : *name) {
      if (static_cast<unsigned char>(c) < 32 || c == 127) std::abort();
    }
  }
  std::string written = platform::ReadWholeFile(path).value_or("");
  auto lineEnds = static_cast<size_t>(std::count(written.begin(), written.end(), '\n'));
  bool wellFormed = written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0;
  if (!wellFormed || (lineEnds != format.shortForm && lineEnds != format.longForm)) std::abort();
}

}  // namespace fuzzing
