// What the line-oriented drop-file targets share. Each input is a drop file's contents, parsed in
// memory by the reader's own code. When the reader accepts it, the record is written back and
// read again: the record must be the same, written again it must give the same bytes, a whole
// file of one of the format's line counts, and no name may keep a control byte. A RunTimeFault
// is the reader's proper answer to a bad file; anything else (a crash, a sanitizer report, a
// hang, a record that changes) is a finding. RunThroughFiles does the same through the files.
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
#include <string_view>

#include "dropfile/drop_files.h"
#include "dropfile/session_record.h"
#include "dropfile/text_drop_file.h"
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

inline void UseStillClock() {
  static StillClock clock;
  platform::SetClock(&clock);
}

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
    UseStillClock();
  }
  return directory;
}

struct TextFormat {
  const char* fileName;
  void (*parse)(std::string_view contents, SessionRecord& record);
  std::string (*contents)(const SessionRecord& record);  // nullptr: never written back
  size_t shortForm;  // the lines written back: one of the two counts
  size_t longForm;
  void (*read)();  // the same through the drop file
  void (*write)();
  // Sets the fields that the format cannot give back as they were read as a reading of the
  // written file finds them, and says whether it changed one; nullptr when every field comes back.
  bool (*asWrittenBack)(SessionRecord& record) = nullptr;
};

inline void Check(bool property) {
  if (!property) std::abort();
}

inline void CheckNames(const SessionRecord& record) {
  for (const std::string* name :
       {&record.userName, &record.firstName, &record.lastName, &record.aliasName}) {
    Check(std::none_of(name->begin(), name->end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }));
  }
}

inline void CheckWholeFile(const TextFormat& format, const std::string& written) {
  auto lineEnds = static_cast<size_t>(std::count(written.begin(), written.end(), '\n'));
  Check(written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0);
  Check(lineEnds == format.shortForm || lineEnds == format.longForm);
}

// The record of the contents, with the minutes left that the session end writes back for a
// caller who leaves at once.
inline SessionRecord Parsed(const TextFormat& format, std::string_view contents) {
  SessionRecord record;
  record.dropFilePath = format.fileName;
  format.parse(contents, record);
  record.minutesLeft = record.minutesAtEntry;
  return record;
}

// The first lineCount lines of the contents, each ended by CR LF.
inline std::string FirstLines(std::string_view contents, size_t lineCount) {
  std::string kept;
  for (const std::string& line :
       dropfile::DropFileLines(contents, lineCount, dropfile::LineTrim::kNone)) {
    kept += line + "\r\n";
  }
  return kept;
}

inline void RunTextFormat(const TextFormat& format, const uint8_t* data, size_t size) {
  UseStillClock();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  SessionRecord read;
  try {
    read = Parsed(format, input);
  } catch (const RunTimeFault&) {
    return;
  }
  CheckNames(read);
  if (!format.contents) return;
  const std::string written = format.contents(read);
  CheckWholeFile(format, written);
  const SessionRecord again = Parsed(format, written);
  // A file written in the short form leaves out the lines past it (DOOR.SYS without its paths
  // ends after line 32), so the record to compare with is that of the lines kept.
  const size_t kept = static_cast<size_t>(std::count(written.begin(), written.end(), '\n'));
  const bool shortForm = kept < format.longForm;
  if (shortForm) read = Parsed(format, FirstLines(input, kept));
  const bool givenBackOtherwise = format.asWrittenBack && format.asWrittenBack(read);
  Check(again == read);
  // The same record gives the same bytes; only a record read from other lines or given back
  // otherwise needs its bytes compared.
  if (!shortForm && !givenBackOtherwise) return;
  const std::string rewritten = format.contents(again);
  if (rewritten == written) return;
  // Only a field given back otherwise changes the bytes, and only at the first write-back.
  Check(givenBackOtherwise);
  Check(format.contents(Parsed(format, rewritten)) == rewritten);
}

// The reader and the writer through the drop file: the record read is the one parsed in memory,
// and the file written back holds the bytes formatted in memory.
inline void RunThroughFiles(const TextFormat& format, const uint8_t* data, size_t size) {
  std::string path = Directory() + "/" + format.fileName;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ResetSession();
  Session().dropFilePath = path;
  try {
    format.read();
  } catch (const RunTimeFault&) {
    return;
  }
  SessionRecord parsed;
  parsed.dropFilePath = path;
  format.parse(std::string_view(reinterpret_cast<const char*>(data), size), parsed);
  Check(size > 64 * 1024 || Session() == parsed);  // the file reader stops at 64 KiB
  if (!format.write) return;
  try {
    format.write();
  } catch (const RunTimeFault&) {
    return;
  }
  Check(platform::ReadWholeFile(path).value_or("") == format.contents(Session()));
}

// DORINFOx.DEF writes a local session's port as COM0, whatever the line said.
inline bool DorinfoPortAsWritten(SessionRecord& record) {
  if (!IsLocalSession(record) || record.comPortText == "COM0") return false;
  record.comPortText = "COM0";
  return true;
}

// TRIBBS.SYS writes a port speed of LOCAL as 0, which reads as the connect speed.
inline bool TriBbsPortSpeedAsWritten(SessionRecord& record) {
  if (record.portSpeed != "LOCAL" || record.connectSpeed == "LOCAL") return false;
  record.portSpeed = record.connectSpeed;
  return true;
}

// clang-format off
inline const TextFormat kDoorSys{"DOOR.SYS", ParseDoorSys, DoorSysContents, 32, 52,
                                 ReadDoorSys, WriteDoorSys};
inline const TextFormat kCallInfo{"CALLINFO.BBS", ParseCallInfo, CallInfoContents, 36, 36,
                                  ReadCallInfo, WriteCallInfo};
inline const TextFormat kDorinfo{"DORINFO1.DEF", ParseDorinfo, DorinfoContents, 12, 13,
                                 ReadDorinfo, WriteDorinfo, DorinfoPortAsWritten};
inline const TextFormat kSfDoors{"SFDOORS.DAT", ParseSfDoors, SfDoorsContents, 32, 33,
                                 ReadSfDoors, WriteSfDoors};
inline const TextFormat kUserInfo{"USERINFO.DAT", ParseUserInfo, UserInfoContents, 19, 19,
                                  ReadUserInfo, WriteUserInfo};
inline const TextFormat kGtUser{"GTUSER.BBS", ParseGtUser, nullptr, 0, 0, ReadGtUser, nullptr};
inline const TextFormat kTriBbs{"TRIBBS.SYS", ParseTriBbs, TriBbsContents, 18, 18,
                                ReadTriBbs, WriteTriBbs, TriBbsPortSpeedAsWritten};
// clang-format on

}  // namespace fuzzing
