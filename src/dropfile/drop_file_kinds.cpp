#include "dropfile/drop_files.h"
#include "dropfile/pcboard_files.h"
#include "dropfile/session_record.h"

namespace {

constexpr DropFileKind kDropFileKinds[] = {
    {"PCBOARD.SYS", false, 1, ReadPcboardSys, WritePcboardSys, false},
    {"USERS.SYS", false, 2, ReadUsersSys, WriteUsersSys, false},
    {"DOOR.SYS", false, 3, ReadDoorSys, WriteDoorSys, false},
    {"CALLINFO.BBS", false, 4, ReadCallInfo, WriteCallInfo, false},
    {"DORINFO", true, 6, ReadDorinfo, WriteDorinfo, false},
    {"SFDOORS.DAT", false, 7, ReadSfDoors, WriteSfDoors, false},
    {"USERINFO.DAT", false, 8, ReadUserInfoWithDoorSys, WriteUserInfo, false},
    {"GTUSER.BBS", false, 9, ReadGtUser, nullptr, true},
    {"TRIBBS.SYS", false, 10, ReadTriBbs, WriteTriBbs, false},
    {"DOOR32.SYS", false, 11, ReadDoor32Sys, nullptr, false},
};

// The number that no family has: like GTUSER.BBS, it has nothing to write back.
constexpr int16_t kUnusedKind = 5;

bool HasName(const DropFileKind& kind, std::string_view path) {
  if (kind.nameInLastTwelve) {
    std::string_view last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
    return last12.find(kind.name) != std::string_view::npos;
  }
  return path.ends_with(kind.name);
}

}  // namespace

const DropFileKind* DropFileKindOfPath(std::string_view path) {
  for (const DropFileKind& kind : kDropFileKinds) {
    if (HasName(kind, path)) return &kind;
  }
  return nullptr;
}

bool WriteDropFile() {
  if (Session().dropFileType == kUnusedKind) return true;
  for (const DropFileKind& kind : kDropFileKinds) {
    if (kind.type != Session().dropFileType) continue;
    if (kind.write == nullptr) return true;
    // The minutes written back are those of this moment, not of the last status-line refresh.
    RecomputeTimeCounters();
    kind.write();
    return true;
  }
  return false;
}
