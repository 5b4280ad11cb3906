// USERS.SYS in memory, as ReadUsersSys takes it beside a good PCBOARD.SYS and a blank users-file
// record: the input is the record (blank where it is short), and its first byte past the record
// says whether the caller logs off. Written back, the record differs from the one read only in
// the bytes the writer owns, and read and written again it stays as it is.
#include "dropfile/name_case.h"
#include "dropfile/pcboard_records.h"
#include "pcboard_fuzzing.h"

namespace {

// The updated mark, the last call's day and time, the protocol, security, page length, uploads,
// downloads and the download counter, the minutes of today, the expiration day, the carried
// values at 226-236, the two counts widened to 32 bits, and the alias.
const std::initializer_list<pcboard_fuzzing::Owned> kUsersSysOwned = {
    {39, 1}, {132, 8}, {141, 1}, {145, 2}, {149, 9}, {220, 4}, {226, 11}, {250, 8}, {259, 26}};

SessionRecord Read(RecordBytes usersSys) {
  static const std::string pcboardSys = pcboard_fuzzing::GoodPcboardSys();
  static const std::vector<uint8_t> usersFile(kUsersFileRecordSize, ' ');
  SessionRecord session;
  TakePcboardSysRecord({reinterpret_cast<const uint8_t*>(pcboardSys.data()), pcboardSys.size()},
                       PcboardFields::kBesideUsersSys, session);
  TakeUsersFileRecord(usersFile, PcboardFields::kBesideUsersSys, session);
  TakeUsersSysRecord(usersSys, session);
  BlankControlBytesInNames(session);
  session.minutesLeft = session.minutesAtEntry;
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcboard_fuzzing::UseStillClock();
  // The version in the record's first two bytes gives its size, as for the reader.
  const size_t recordSize =
      UsersSysRecordSize(ReadInt16(pcboard_fuzzing::Part(data, size, 0, 2), 0));
  const std::vector<uint8_t> usersSys = pcboard_fuzzing::Part(data, size, 0, recordSize);
  SessionRecord session = Read(usersSys);
  session.goodbyeRequested = size > recordSize && data[recordSize] & 1;
  const std::vector<uint8_t> written = UsersSysRecordToWrite(session);
  pcboard_fuzzing::CheckOnlyOwnedChanged(usersSys, written, kUsersSysOwned);

  SessionRecord again = Read(written);
  again.goodbyeRequested = session.goodbyeRequested;
  if (UsersSysRecordToWrite(again) != written) std::abort();
  return 0;
}
