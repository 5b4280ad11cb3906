#include <stdexcept>

#include "dropfile/drop_files.h"
#include "dropfile/pcboard_files.h"
#include "dropfile/session_record.h"
#include "dropfile/text_drop_file.h"

namespace {

using enum DropFileType;

constexpr DropFileKind kDropFileKinds[] = {
    {.type = kPcboardSys, .name = "PCBOARD.SYS", .read = ReadPcboardSys, .write = WritePcboardSys},
    {.type = kUsersSys, .name = "USERS.SYS", .read = ReadUsersSys, .write = WriteUsersSys},
    {.type = kDoorSys, .name = "DOOR.SYS", .text = &kDoorSysFormat},
    {.type = kCallInfoBbs, .name = "CALLINFO.BBS", .text = &kCallInfoFormat},
    {.type = kDorinfoDef, .name = "DORINFO", .nameInLastTwelve = true, .text = &kDorinfoFormat},
    {.type = kSfDoorsDat, .name = "SFDOORS.DAT", .text = &kSfDoorsFormat},
    {.type = kUserInfoDat,
     .name = "USERINFO.DAT",
     .text = &kUserInfoFormat,
     .read = ReadUserInfoWithDoorSys},
    {.type = kGtUserBbs,
     .name = "GTUSER.BBS",
     .text = &kGtUserFormat,
     .portFromConfiguration = true},
    {.type = kTriBbsSys, .name = "TRIBBS.SYS", .text = &kTriBbsFormat},
    {.type = kDoor32Sys, .name = "DOOR32.SYS", .text = &kDoor32SysFormat},
};

// The number that no family has: like GTUSER.BBS, it has nothing to write back.
constexpr auto kUnusedKind = static_cast<DropFileType>(5);

bool HasName(const DropFileKind& kind, std::string_view path) {
  if (kind.nameInLastTwelve) {
    std::string_view last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
    return last12.find(kind.name) != std::string_view::npos;
  }
  return path.ends_with(kind.name);
}

const DropFileKind* FindKind(DropFileType type) {
  for (const DropFileKind& kind : kDropFileKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

}  // namespace

std::span<const DropFileKind> DropFileKinds() { return kDropFileKinds; }

const DropFileKind& DropFileKindOf(DropFileType type) {
  const DropFileKind* kind = FindKind(type);
  if (kind == nullptr) throw std::invalid_argument("no drop-file family of that type");
  return *kind;
}

const DropFileKind* DropFileKindOfPath(std::string_view path) {
  for (const DropFileKind& kind : kDropFileKinds) {
    if (HasName(kind, path)) return &kind;
  }
  return nullptr;
}

bool WrittenBack(const DropFileKind& kind) {
  return kind.write != nullptr || (kind.text != nullptr && kind.text->contents != nullptr);
}

void ReadTextDropFile(const TextFormat& format, SessionRecord& record) {
  format.parse(dropfile::ReadDropFileText(record.dropFilePath, format.readCheckpoint), record);
}

void ReadDropFile(DropFileType type) {
  const DropFileKind& kind = DropFileKindOf(type);
  SessionRecord record = Session();
  record.dropFileType = kind.type;
  if (kind.read != nullptr) {
    kind.read(record);
  } else {
    ReadTextDropFile(*kind.text, record);
  }
  Session() = std::move(record);
}

void WriteDropFile(DropFileType type) {
  const DropFileKind& kind = DropFileKindOf(type);
  if (kind.write != nullptr) {
    kind.write();
  } else if (WrittenBack(kind)) {
    const TextFormat& format = *kind.text;
    dropfile::ReplaceDropFile(Session().dropFilePath, format.contents(Session()),
                              format.writeCheckpoint);
  }
}

bool WriteDropFile() {
  if (Session().dropFileType == kUnusedKind) return true;
  const DropFileKind* kind = FindKind(Session().dropFileType);
  if (kind == nullptr) return false;
  if (!WrittenBack(*kind)) return true;
  // The minutes written back are those of this moment, not of the last status-line refresh.
  RecomputeTimeCounters();
  WriteDropFile(kind->type);
  return true;
}
