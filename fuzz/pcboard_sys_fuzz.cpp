// PCBOARD.SYS and the caller's users-file record in memory, as ReadPcboardSys takes them: the
// input's first 128 bytes are PCBOARD.SYS, the next 400 the users-file record, and the byte
// after them says whether the caller logs off. Written back, each record differs from the one
// read only in the bytes the writer owns, and read and written again it stays as it is.
#include "dropfile/name_case.h"
#include "dropfile/pcboard_records.h"
#include "pcboard_fuzzing.h"

namespace {

using pcboard_fuzzing::CheckOnlyOwnedChanged;

// The toggles and the sysop-next mark, graphics and node chat, minutes used, the download
// limit, the language and the minutes left.
const std::initializer_list<pcboard_fuzzing::Owned> kPcboardSysOwned = {{0, 9},  {11, 2}, {54, 2},
                                                                        {63, 2}, {80, 4}, {109, 2}};

// The session as the readers leave it, with the minutes left of a caller who leaves at once.
bool Read(RecordBytes pcboardSys, RecordBytes usersFile, SessionRecord& session) {
  try {
    TakePcboardSysRecord(pcboardSys, PcboardFields::kAll, session);
  } catch (const ProgramExit&) {
    return false;
  }
  TakeUsersFileRecord(usersFile, PcboardFields::kAll, session);
  BlankControlBytesInNames(session);
  session.minutesLeft = session.minutesAtEntry;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> pcboardSys = pcboard_fuzzing::Part(data, size, 0, kPcboardSysSize);
  const std::vector<uint8_t> usersFile =
      pcboard_fuzzing::Part(data, size, kPcboardSysSize, kUsersFileRecordSize);
  const size_t choice = kPcboardSysSize + kUsersFileRecordSize;
  SessionRecord session;
  if (!Read(pcboardSys, usersFile, session)) return 0;
  session.goodbyeRequested = size > choice && data[choice] & 1;

  const auto writtenUsers = UsersFileRecordToWrite(session);
  CheckOnlyOwnedChanged(usersFile, writtenUsers, pcboard_fuzzing::kUsersFileOwned);
  const auto written = PcboardSysRecordToWrite(session, PcboardFields::kAll);
  if (session.goodbyeRequested) {
    // A log-off leaves the toggles and the sysop-next mark, and blanks.
    CheckOnlyOwnedChanged(std::vector<uint8_t>(kPcboardSysSize, ' '), written, {{0, 9}});
    return 0;
  }
  CheckOnlyOwnedChanged(pcboardSys, written, kPcboardSysOwned);

  SessionRecord again;
  if (!Read(written, writtenUsers, again)) std::abort();
  if (UsersFileRecordToWrite(again) != writtenUsers) std::abort();
  if (PcboardSysRecordToWrite(again, PcboardFields::kAll) != written) std::abort();
  return 0;
}
