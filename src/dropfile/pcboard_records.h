// The PCBoard records the door reads and writes back: PCBOARD.SYS, the caller's record in the
// users file and USERS.SYS. Each is taken into the session record and stored back from it by a
// pair of functions that share one list of offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dropfile/pcboard_bytes.h"
#include "dropfile/session_record.h"

constexpr size_t kPcboardSysSize = 128;
constexpr size_t kUsersFileRecordSize = 400;
constexpr size_t kUsersSysShortSize = 258;
constexpr size_t kUsersSysLongSize = 285;
constexpr int16_t kUsersSysLongVersion = 1500;

// ReadPcboardSys takes every field; ReadUsersSys only those that USERS.SYS does not carry.
enum class PcboardFields { kAll, kBesideUsersSys };

// PCBOARD.SYS.
void TakePcboardSysSpeeds(RecordBytes record, SessionRecord& session);
void TakePcboardSysFields(RecordBytes record, PcboardFields fields, SessionRecord& session);
// The fields that change during the session, for a caller who goes back to the BBS.
void StorePcboardSysFields(const SessionRecord& session, PcboardFields fields,
                           MutableRecordBytes record);
// The record for a caller who logs off: the toggles, the sysop-next mark and blanks.
std::array<uint8_t, kPcboardSysSize> GoodbyePcboardSys(const SessionRecord& session);

// The caller's record in the users file.
void TakeUsersFileFields(RecordBytes record, PcboardFields fields, SessionRecord& session);
void StoreUsersFileFields(const SessionRecord& session, MutableRecordBytes record,
                          int16_t checkpoint);

// USERS.SYS: the record is 258 bytes below version 1500 and 285 bytes (with the alias) from it.
size_t UsersSysRecordSize(int16_t version);
void TakeUsersSysFields(RecordBytes record, SessionRecord& session);
// clockTime is the clock's hh:mm, today the day number of today's date.
void StoreUsersSysFields(const SessionRecord& session, std::string_view clockTime, int32_t today,
                         MutableRecordBytes record, int16_t checkpoint);

// What the readers and writers do with each record once it is in memory. The readers keep the
// record's bytes in the session (zero-filled past a short record) and take its fields; a
// PCBOARD.SYS without a connect speed ends the program (ProgramExit 0). The writers give the
// kept record with the session's fields stored back; PCBOARD.SYS at a log-off is the goodbye
// record; USERS.SYS takes the clock's time and date.
void TakePcboardSysRecord(RecordBytes record, PcboardFields fields, SessionRecord& session);
void TakeUsersFileRecord(RecordBytes record, PcboardFields fields, SessionRecord& session);
void TakeUsersSysRecord(RecordBytes record, SessionRecord& session);
std::array<uint8_t, kPcboardSysSize> PcboardSysRecordToWrite(const SessionRecord& session,
                                                             PcboardFields fields);
std::array<uint8_t, kUsersFileRecordSize> UsersFileRecordToWrite(const SessionRecord& session);
std::vector<uint8_t> UsersSysRecordToWrite(const SessionRecord& session);
