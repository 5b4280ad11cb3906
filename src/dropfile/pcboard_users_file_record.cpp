#include "dropfile/pcboard_records.h"

namespace {

constexpr size_t kCity = 25;
constexpr size_t kDataPhone = 61;
constexpr size_t kHomePhone = 74;
constexpr size_t kPhoneSize = 13;
constexpr size_t kLastCallDate = 87;
constexpr size_t kExpertMode = 98;
constexpr size_t kDefaultProtocol = 99;
constexpr size_t kLastNewScanDate = 101;
constexpr size_t kSecurityLevel = 107;
constexpr size_t kTimesOn = 108;
constexpr size_t kPageLength = 110;
constexpr size_t kUploads = 111;
constexpr size_t kDownloads = 113;
constexpr size_t kComment = 123;
constexpr size_t kElapsedToday = 183;
constexpr size_t kExpirationDate = 185;
constexpr size_t kDateSize = 6;

}  // namespace

void TakeUsersFileFields(RecordBytes record, PcboardFields fields, SessionRecord& session) {
  session.lastCallDate = DateFromYymmdd(ReadChars(record, kLastCallDate, kDateSize));
  session.lastNewScanDate = ReadChars(record, kLastNewScanDate, kDateSize);
  session.expirationDate = ReadChars(record, kExpirationDate, kDateSize);
  if (fields != PcboardFields::kAll) return;
  session.callerCity = ReadTrimmedChars(record, kCity, 24);
  session.dataPhone = ReadTrimmedChars(record, kDataPhone, kPhoneSize);
  session.homePhone = ReadTrimmedChars(record, kHomePhone, kPhoneSize);
  session.expertMode = ReadChars(record, kExpertMode, 1);
  session.defaultProtocol = ReadChars(record, kDefaultProtocol, 1);
  session.securityLevel = ReadByte(record, kSecurityLevel);
  session.timesOn = ReadInt16(record, kTimesOn);
  session.pageLength = ReadByte(record, kPageLength);
  session.totalUploads = ReadInt16(record, kUploads);
  session.totalDownloads = ReadInt16(record, kDownloads);
  session.userComment = ReadChars(record, kComment, 30);
  session.elapsedMinutesToday = ReadInt16(record, kElapsedToday);
}

void StoreUsersFileFields(const SessionRecord& session, MutableRecordBytes record,
                          int16_t checkpoint) {
  StoreByte(record, kSecurityLevel, session.securityLevel, checkpoint);
  StoreByte(record, kPageLength, session.pageLength, checkpoint);
  StoreChars(record, kCity, 24, session.callerCity);
  StoreChars(record, kDataPhone, kPhoneSize, session.dataPhone);
  StoreChars(record, kHomePhone, kPhoneSize, session.homePhone);
  StoreChars(record, kLastCallDate, kDateSize, YymmddFromDate(session.lastCallDate));
  StoreChars(record, kExpertMode, 1, session.expertMode);
  StoreChars(record, kDefaultProtocol, 1, session.defaultProtocol);
  StoreChars(record, kLastNewScanDate, kDateSize, session.lastNewScanDate);
  StoreInt16(record, kTimesOn, session.timesOn);
  StoreInt16(record, kUploads, session.totalUploads);
  StoreInt16(record, kDownloads, session.totalDownloads);
  StoreChars(record, kComment, 30, session.userComment);
  StoreChars(record, kExpirationDate, kDateSize, session.expirationDate);
}
