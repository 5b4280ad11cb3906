// ReadPcboardSys and ReadUsersSys. Each fills the copy of the session record that
// ReadDropFile puts in place only when every file was read.
#include <algorithm>

#include "dropfile/drop_files.h"
#include "dropfile/name_case.h"
#include "dropfile/pcboard_dat.h"
#include "dropfile/pcboard_paths.h"
#include "dropfile/pcboard_records.h"
#include "dropfile/text_drop_file.h"
#include "platform/input_wait.h"
#include "platform/local_display.h"
#include "platform/record_file.h"
#include "platform/run_time_fault.h"
#include "platform/text_screen.h"

namespace {

template <size_t N>
void Keep(RecordBytes bytes, std::array<uint8_t, N>& buffer) {
  buffer.fill(0);
  std::copy_n(bytes.begin(), std::min(N, bytes.size()), buffer.begin());
}

constexpr int16_t kPcboardSysMissing = 50;
constexpr int16_t kPcboardSysRecord = 70;
constexpr int16_t kPcboardSysBesideUsersSys = 80;
constexpr int16_t kUsersSysRecord = 100;
constexpr int16_t kUsersSysLongRecord = 110;
constexpr int16_t kUsersFileRecord = 112;

void ReadUsersFileRecord(PcboardFields fields, SessionRecord& session) {
  std::string path = PcboardFilePath(session.usersFilePath);
  dropfile::RequireDropFile(path, kUsersFileRecord);
  if (session.userRecordNumber < 1) Fault(kBadRecordNumber, kUsersFileRecord);
  int64_t offset = int64_t{session.userRecordNumber - 1} * kUsersFileRecordSize;
  TakeUsersFileRecord(
      platform::ReadRecordBytes(path, offset, kUsersFileRecordSize, kUsersFileRecord), fields,
      session);
}

// On the local screen, at the cursor: the port is not open while the drop file is read.
void ShowPcboardSysError() {
  platform::TextScreen& screen = platform::Screen();
  screen.Bell();
  for (char c : std::string_view("Error reading PCBOARD.SYS")) {
    screen.WriteChar(static_cast<uint8_t>(c));
  }
  platform::Display().Refresh();
  platform::Pause(4);
}

std::vector<uint8_t> ReadPcboardSysBesideUsersSys(const SessionRecord& session) {
  std::string path = PcboardFilePath(BesideUsersSys(session.dropFilePath, "PCBOARD.SYS"));
  try {
    return platform::ReadRecordBytes(path, 0, kPcboardSysSize, kPcboardSysBesideUsersSys);
  } catch (const RunTimeFault&) {
    ShowPcboardSysError();
    throw;
  }
}

void ReadUsersSysRecord(SessionRecord& session) {
  std::string path = PcboardFilePath(session.dropFilePath);
  dropfile::RequireDropFile(path, kUsersSysRecord);
  std::vector<uint8_t> record =
      platform::ReadRecordBytes(path, 0, kUsersSysShortSize, kUsersSysRecord);
  size_t size = UsersSysRecordSize(ReadInt16(record, 0));
  if (size != record.size()) record = platform::ReadRecordBytes(path, 0, size, kUsersSysLongRecord);
  TakeUsersSysRecord(record, session);
}

}  // namespace

void TakePcboardSysRecord(RecordBytes record, PcboardFields fields, SessionRecord& session) {
  Keep(record, session.pcboardSysRecord);
  TakePcboardSysSpeeds(record, session);
  // A PCBOARD.SYS without a connect speed: the BBS wants its caller back at once.
  if (session.connectSpeed.empty()) throw ProgramExit{0};
  TakePcboardSysFields(record, fields, session);
}

void TakeUsersFileRecord(RecordBytes record, PcboardFields fields, SessionRecord& session) {
  Keep(record, session.usersFileRecord);
  TakeUsersFileFields(record, fields, session);
}

void TakeUsersSysRecord(RecordBytes record, SessionRecord& session) {
  Keep(record, session.usersSysRecord);
  TakeUsersSysFields(record, session);
}

void ReadPcboardSys(SessionRecord& session) {
  std::string path = PcboardFilePath(session.dropFilePath);
  dropfile::RequireDropFile(path, kPcboardSysMissing);
  TakePcboardSysRecord(platform::ReadRecordBytes(path, 0, kPcboardSysSize, kPcboardSysRecord),
                       PcboardFields::kAll, session);
  ReadPcboardDat(session);
  ReadUsersFileRecord(PcboardFields::kAll, session);
  BlankControlBytesInNames(session);
}

void ReadUsersSys(SessionRecord& session) {
  TakePcboardSysRecord(ReadPcboardSysBesideUsersSys(session), PcboardFields::kBesideUsersSys,
                       session);
  ReadPcboardDat(session);
  ReadUsersFileRecord(PcboardFields::kBesideUsersSys, session);
  ReadUsersSysRecord(session);
  BlankControlBytesInNames(session);
}
