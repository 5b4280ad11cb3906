/*
 * Turns the session into a list of record writes for the PCBoard files and hands the whole list to
 * platform::WriteRecords in one call. The users file, PCBOARD.SYS and USERS.SYS records normally
 * start as copies of the raw bytes kept in SessionRecord; current values are stored into the copy,
 * which is then wrapped with its path, position and checkpoint. WritePcboardSys and WriteUsersSys
 * share these builders and differ in which files they list and when they add a caller log entry.
 */
#include "dropfile/pcboard_bytes.h"
#include "dropfile/pcboard_caller_log.h"
#include "dropfile/pcboard_files.h"
#include "dropfile/pcboard_paths.h"
#include "dropfile/pcboard_records.h"
#include "dropfile/text_drop_file.h"
#include "platform/clock.h"
#include "platform/record_file.h"
#include "platform/run_time_fault.h"

namespace {

// A checkpoint goes with each write or fault to identify the step; the caller log entry carries
// 9921 under WritePcboardSys but 180 under WriteUsersSys.
constexpr int16_t kPcboardSysWriter = 9921;
constexpr int16_t kUsersSysPcboardSys = 9924;
constexpr int16_t kUsersSysCallerLog = 180;
constexpr int16_t kUsersSysWriter = 9930;
constexpr int16_t kUsersFileWriter = 9935;

template <typename Bytes>
platform::RecordWrite InPlace(std::string path, const Bytes& bytes, int64_t offset,
                              int16_t checkpoint) {
  platform::RecordWrite write;
  write.path = std::move(path);
  write.bytes.assign(bytes.begin(), bytes.end());
  write.offset = offset;
  write.checkpoint = checkpoint;
  return write;
}

platform::RecordWrite UsersFileWrite(const SessionRecord& session) {
  std::array<uint8_t, kUsersFileRecordSize> record = UsersFileRecordToWrite(session);
  // Record numbers count from 1, so record 3 starts at 2 * 400 = 800. A number below 1 would give
  // a negative offset; it faults here, while the list is still being built and before WriteRecords
  // is called.
  if (session.userRecordNumber < 1) Fault(kBadRecordNumber, kUsersFileWriter);
  int64_t offset = int64_t{session.userRecordNumber - 1} * kUsersFileRecordSize;
  return InPlace(PcboardFilePath(session.usersFilePath), record, offset, kUsersFileWriter);
}

platform::RecordWrite PcboardSysWrite(const SessionRecord& session, const std::string& path,
                                      PcboardFields fields, int16_t checkpoint) {
  return InPlace(path, PcboardSysRecordToWrite(session, fields), 0, checkpoint);
}

platform::RecordWrite CallerLogWrite(const SessionRecord& session, int16_t checkpoint) {
  platform::RecordWrite write;
  write.path = PcboardFilePath(CallerLogName(session.callerLogPath, session.nodeNumber));
  write.bytes = LogOffRecords(session);
  // The log entry goes at the end of its file, so this write gives a record size instead of an
  // offset.
  write.placement = platform::RecordWrite::kAppendRecord;
  write.recordSize = kCallerLogRecordSize;
  write.checkpoint = checkpoint;
  return write;
}

platform::RecordWrite UsersSysWrite(const SessionRecord& session) {
  return InPlace(PcboardFilePath(session.dropFilePath), UsersSysRecordToWrite(session), 0,
                 kUsersSysWriter);
}

}  // namespace

std::array<uint8_t, kUsersFileRecordSize> UsersFileRecordToWrite(const SessionRecord& session) {
  // Changes are made to a copy, so the raw record in the session keeps its bytes.
  std::array<uint8_t, kUsersFileRecordSize> record = session.usersFileRecord;
  StoreUsersFileFields(session, record, kUsersFileWriter);
  return record;
}

std::array<uint8_t, kPcboardSysSize> PcboardSysRecordToWrite(const SessionRecord& session,
                                                             PcboardFields fields) {
  // At log-off the goodbye record replaces the usual one whole, and fields has no effect.
  if (LogOffRequested(session)) return GoodbyePcboardSys(session);
  std::array<uint8_t, kPcboardSysSize> record = session.pcboardSysRecord;
  StorePcboardSysFields(session, fields, record);
  return record;
}

std::vector<uint8_t> UsersSysRecordToWrite(const SessionRecord& session) {
  // Only the part of the 285-byte buffer that this version uses is copied (258 bytes below version
  // 1500), so the write does not run past that layout.
  std::vector<uint8_t> record(
      session.usersSysRecord.begin(),
      session.usersSysRecord.begin() + UsersSysRecordSize(session.usersSysVersion));
  platform::LocalTime now = platform::CurrentClock().Now();
  StoreUsersSysFields(session, platform::ClockHoursMinutes(),
                      DayNumber(now.year, now.month, now.day), record, kUsersSysWriter);
  return record;
}

void WritePcboardSys() {
  const SessionRecord& session = Session();
  std::vector<platform::RecordWrite> writes = {UsersFileWrite(session)};
  writes.push_back(PcboardSysWrite(session, PcboardFilePath(session.dropFilePath),
                                   PcboardFields::kAll, kPcboardSysWriter));
  if (LogOffRequested(session)) writes.push_back(CallerLogWrite(session, kPcboardSysWriter));
  platform::WriteRecords(writes);
}

void WriteUsersSys() {
  const SessionRecord& session = Session();
  std::vector<platform::RecordWrite> writes = {UsersFileWrite(session)};
  std::string pcboardSys = PcboardFilePath(BesideUsersSys(session.dropFilePath, "PCBOARD.SYS"));
  writes.push_back(
      PcboardSysWrite(session, pcboardSys, PcboardFields::kBesideUsersSys, kUsersSysPcboardSys));
  // Unlike in WritePcboardSys, a local session gets no caller log entry here, even at log-off.
  if (LogOffRequested(session) && !IsLocalSession(session)) {
    writes.push_back(CallerLogWrite(session, kUsersSysCallerLog));
  }
  writes.push_back(UsersSysWrite(session));
  platform::WriteRecords(writes);
}
