// The readers of the ten drop-file families and the write-back at the end of the session.
// Each reader takes dropFilePath and the configuration fields from Session() and fills it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfile/session_record.h"

void ReadPcboardSys();
void ReadUsersSys();
void ReadDoorSys();
void ReadCallInfo();
void ReadDorinfo();
void ReadSfDoors();
void ReadUserInfo();
// The DOOR.SYS beside the USERINFO.DAT of dropFilePath first, then USERINFO.DAT itself.
void ReadUserInfoWithDoorSys();
void ReadGtUser();
void ReadTriBbs();
// DOOR32.SYS; without "/FD" (useFossil) its comm type and handle choose the caller's line.
void ReadDoor32Sys();

// The writers of the line-oriented families: each rewrites dropFilePath whole from Session().
void WriteDoorSys();
void WriteCallInfo();
void WriteDorinfo();
void WriteSfDoors();
void WriteUserInfo();
void WriteTriBbs();

// The line-oriented readers and writers on a drop file's contents in memory; the ones above go
// through them. ParseX fills record from the contents as ReadX fills Session() from the file
// (the configuration fields and dropFilePath already in record); XContents gives the bytes that
// WriteX writes.
void ParseDoorSys(std::string_view contents, SessionRecord& record);
void ParseCallInfo(std::string_view contents, SessionRecord& record);
void ParseDorinfo(std::string_view contents, SessionRecord& record);
void ParseSfDoors(std::string_view contents, SessionRecord& record);
void ParseUserInfo(std::string_view contents, SessionRecord& record);
void ParseGtUser(std::string_view contents, SessionRecord& record);
void ParseTriBbs(std::string_view contents, SessionRecord& record);
std::string DoorSysContents(const SessionRecord& record);
std::string CallInfoContents(const SessionRecord& record);
std::string DorinfoContents(const SessionRecord& record);
std::string SfDoorsContents(const SessionRecord& record);
std::string UserInfoContents(const SessionRecord& record);
std::string TriBbsContents(const SessionRecord& record);

// One family: the name its drop file is known by, the dropFileType its reader sets, its reader
// and its writer.
struct DropFileKind {
  std::string_view name;  // the path's ending, or a part of its last 12 characters
  bool nameInLastTwelve;  // DORINFOx.DEF, whose x is the node
  int16_t type;
  void (*read)();
  void (*write)();             // nullptr: not written back
  bool portFromConfiguration;  // the configuration's lines 5 and 6 give the port and the node
};

// The first family, in the order PCBOARD.SYS, USERS.SYS, DOOR.SYS, CALLINFO.BBS, DORINFOx.DEF,
// SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS, TRIBBS.SYS, DOOR32.SYS, whose name the path has;
// nullptr for none.
const DropFileKind* DropFileKindOfPath(std::string_view path);

// Runs the writer for dropFileType. GTUSER.BBS (9), DOOR32.SYS (11) and the unused kind 5 are
// not written back and need nothing; returns false for any other kind without a writer (0 and
// unknown values).
bool WriteDropFile();
