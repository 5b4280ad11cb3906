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

// DOOR.SYS for DOOR.SYS, DORINFO1.DEF for DORINFOx.DEF.
inline std::string ExampleFileName(const DropFileKind& kind) {
  return std::string(kind.name) + (kind.nameInLastTwelve ? "1.DEF" : "");
}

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

// The fields that a family's writer gives back otherwise than they were read.
inline bool AsWrittenBack(DropFileType type, SessionRecord& record) {
  if (type == DropFileType::kDorinfoDef) return DorinfoPortAsWritten(record);
  if (type == DropFileType::kTriBbsSys) return TriBbsPortSpeedAsWritten(record);
  return false;
}

// The record of the contents, with the minutes left that the session end writes back for a
// caller who leaves at once.
inline SessionRecord Parsed(const DropFileKind& kind, std::string_view contents) {
  SessionRecord record;
  record.dropFilePath = ExampleFileName(kind);
  record.dropFileType = kind.type;
  kind.text->parse(contents, record);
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

inline void RunTextFormat(DropFileType type, const uint8_t* data, size_t size) {
  UseStillClock();
  const DropFileKind& kind = DropFileKindOf(type);
  const TextFormat& format = *kind.text;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  SessionRecord read;
  try {
    read = Parsed(kind, input);
  } catch (const RunTimeFault&) {
    return;
  }
  CheckNames(read);
  if (!format.contents) return;
  const std::string written = format.contents(read);
  CheckWholeFile(format, written);
  const SessionRecord again = Parsed(kind, written);
  // A file written in the short form leaves out the lines past it (DOOR.SYS without its paths
  // ends after line 32), so the record to compare with is that of the lines kept.
  const size_t kept = static_cast<size_t>(std::count(written.begin(), written.end(), '\n'));
  const bool shortForm = kept < format.longForm;
  if (shortForm) read = Parsed(kind, FirstLines(input, kept));
  const bool givenBackOtherwise = AsWrittenBack(type, read);
  Check(again == read);
  // The same record gives the same bytes; only a record read from other lines or given back
  // otherwise needs its bytes compared.
  if (!shortForm && !givenBackOtherwise) return;
  const std::string rewritten = format.contents(again);
  if (rewritten == written) return;
  // Only a field given back otherwise changes the bytes, and only at the first write-back.
  Check(givenBackOtherwise);
  Check(format.contents(Parsed(kind, rewritten)) == rewritten);
}

// The reader and the writer through the drop file: the record read is the one parsed in memory,
// and the file written back holds the bytes formatted in memory. The format's file alone is
// read, also where the family reads another file first (USERINFO.DAT after DOOR.SYS).
inline void RunThroughFiles(const DropFileKind& kind, const uint8_t* data, size_t size) {
  const TextFormat& format = *kind.text;
  std::string path = Directory() + "/" + ExampleFileName(kind);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ResetSession();
  Session().dropFilePath = path;
  Session().dropFileType = kind.type;
  try {
    ReadTextDropFile(format, Session());
  } catch (const RunTimeFault&) {
    return;
  }
  SessionRecord parsed;
  parsed.dropFilePath = path;
  parsed.dropFileType = kind.type;
  format.parse(std::string_view(reinterpret_cast<const char*>(data), size), parsed);
  Check(size > 64 * 1024 || Session() == parsed);  // the file reader stops at 64 KiB
  if (!WrittenBack(kind)) return;
  try {
    WriteDropFile(kind.type);
  } catch (const RunTimeFault&) {
    return;
  }
  Check(platform::ReadWholeFile(path).value_or("") == format.contents(Session()));
}

}  // namespace fuzzing
