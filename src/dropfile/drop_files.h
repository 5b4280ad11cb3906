// The drop-file families: one row per family says how its file is known, read and written back.
// The door start-up reads the one the configuration names; the session end writes it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dropfile/drop_file_type.h"
#include "dropfile/session_record.h"

// A line-oriented format on a drop file's contents in memory. parse fills record from the
// contents as reading the file would (the configuration fields and dropFilePath already in
// record); contents gives the bytes written back, with one of the two line counts.
struct TextFormat {
  void (*parse)(std::string_view contents, SessionRecord& record);
  std::string (*contents)(const SessionRecord& record) = nullptr;  // nullptr: never written back
  size_t shortForm = 0;
  size_t longForm = 0;
  int16_t readCheckpoint = 0;
  int16_t writeCheckpoint = 0;
};

extern const TextFormat kDoorSysFormat;
extern const TextFormat kCallInfoFormat;
extern const TextFormat kDorinfoFormat;
extern const TextFormat kSfDoorsFormat;
extern const TextFormat kUserInfoFormat;
extern const TextFormat kGtUserFormat;
extern const TextFormat kTriBbsFormat;
extern const TextFormat kDoor32SysFormat;

// The readers that are more than one text format's file (the PCBoard writers are in
// pcboard_files.h); each fills record from its dropFilePath.
void ReadPcboardSys(SessionRecord& record);
void ReadUsersSys(SessionRecord& record);
// The DOOR.SYS beside the USERINFO.DAT of dropFilePath first, then USERINFO.DAT itself.
void ReadUserInfoWithDoorSys(SessionRecord& record);

// One family. The row sets dropFileType; read and write, when given, stand in for the text
// format's own reading and writing.
struct DropFileKind {
  DropFileType type;
  std::string_view name;          // the path's ending, or a part of its last 12 characters
  bool nameInLastTwelve = false;  // DORINFOx.DEF, whose x is the node
  const TextFormat* text = nullptr;
  void (*read)(SessionRecord& record) = nullptr;  // fills record from its dropFilePath
  void (*write)() = nullptr;                      // rewrites dropFilePath from Session()
  bool portFromConfiguration = false;  // the configuration's lines 5 and 6 give port and node
};

// Every family, in the order the path's name is tested: PCBOARD.SYS, USERS.SYS, DOOR.SYS,
// CALLINFO.BBS, DORINFOx.DEF, SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS, TRIBBS.SYS, DOOR32.SYS.
std::span<const DropFileKind> DropFileKinds();
// The row of a family; the kind must be one of the table's.
const DropFileKind& DropFileKindOf(DropFileType type);
// The first family whose name the path has; nullptr for none.
const DropFileKind* DropFileKindOfPath(std::string_view path);
// Whether the family writes its drop file back at exit.
bool WrittenBack(const DropFileKind& kind);

// The text format's file at record.dropFilePath into record (required: a missing file is the
// fault of the format's read checkpoint).
void ReadTextDropFile(const TextFormat& format, SessionRecord& record);

// Fills Session() from its dropFilePath by the family's row; on a fault Session() is untouched.
void ReadDropFile(DropFileType type);
// Rewrites Session().dropFilePath from Session() by the family's row, the minutes as they stand.
void WriteDropFile(DropFileType type);
// Runs the writer for dropFileType with the minutes of this moment. GTUSER.BBS, DOOR32.SYS and
// the unused kind 5 are not written back and need nothing; returns false for any other kind
// without a writer (0 and unknown values).
bool WriteDropFile();
