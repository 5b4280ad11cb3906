#include "dropfile/pcboard_records.h"

namespace {

constexpr size_t kVersion = 0;
constexpr size_t kUpdatedMark = 39;
constexpr size_t kName = 40;
constexpr size_t kCity = 66;
constexpr size_t kPassword = 91;
constexpr size_t kDataPhone = 104;
constexpr size_t kHomePhone = 118;
constexpr size_t kPhoneSize = 14;
constexpr size_t kLastCallDay = 132;
constexpr size_t kLastCallTime = 134;
constexpr size_t kExpertMode = 140;
constexpr size_t kDefaultProtocol = 141;
constexpr size_t kSecurityLevel = 145;
constexpr size_t kTimesOn = 147;
constexpr size_t kPageLength = 149;
constexpr size_t kUploads = 150;
constexpr size_t kDownloads = 152;
constexpr size_t kDownloadCounter = 154;
constexpr size_t kComment = 158;
constexpr size_t kElapsedToday = 220;
constexpr size_t kExpirationDay = 222;
constexpr size_t kValue224 = 224;
constexpr size_t kNumber226 = 226;
constexpr size_t kLong228 = 228;
constexpr size_t kLong232 = 232;
constexpr size_t kByte236 = 236;
constexpr size_t kValue250 = 250;
constexpr size_t kMessagesLeft = 254;
constexpr size_t kAliasMark = 258;
constexpr size_t kAlias = 259;
constexpr size_t kAliasSize = 26;

// Read as 16 bits and written back as 32: the 32-bit value already there stays when its low
// half is still the value, so a count beyond 16 bits is not cut down to its low half.
void StoreWidened(MutableRecordBytes record, size_t offset, int16_t value) {
  if (ReadInt16(record, offset) != value) StoreInt32(record, offset, value);
}

}  // namespace

size_t UsersSysRecordSize(int16_t version) {
  return version >= kUsersSysLongVersion ? kUsersSysLongSize : kUsersSysShortSize;
}

void TakeUsersSysFields(RecordBytes record, SessionRecord& session) {
  session.usersSysVersion = ReadInt16(record, kVersion);
  session.userName = ReadTrimmedChars(record, kName, 26);
  session.callerCity = ReadTrimmedChars(record, kCity, 25);
  session.password = ReadTrimmedChars(record, kPassword, 13);
  session.dataPhone = ReadTrimmedChars(record, kDataPhone, kPhoneSize);
  session.homePhone = ReadTrimmedChars(record, kHomePhone, kPhoneSize);
  session.expertMode = std::string(ReadByte(record, kExpertMode) == 1 ? "Y" : "N");
  session.defaultProtocol = ReadChars(record, kDefaultProtocol, 1);
  session.securityLevel = ReadInt16(record, kSecurityLevel);
  session.timesOn = ReadInt16(record, kTimesOn);
  session.pageLength = ReadByte(record, kPageLength);
  session.totalUploads = ReadInt16(record, kUploads);
  session.totalDownloads = ReadInt16(record, kDownloads);
  session.downloadBytesToday = ReadInt32(record, kDownloadCounter);
  session.userComment = ReadTrimmedChars(record, kComment, 31);
  session.elapsedMinutesToday = ReadInt16(record, kElapsedToday);
  session.usersSysValue224 = ReadInt16(record, kValue224);
  session.userInfoNumber10 = ReadInt16(record, kNumber226);
  session.usersSysLong228 = ReadInt32(record, kLong228);
  session.usersSysLong232 = ReadInt32(record, kLong232);
  session.usersSysByte236 = ReadByte(record, kByte236);
  session.usersSysValue250 = ReadInt16(record, kValue250);
  session.messagesLeft = ReadInt16(record, kMessagesLeft);
  if (record.size() < kUsersSysLongSize) return;
  bool noAlias = ReadByte(record, kAliasMark) == '0';
  session.aliasName = noAlias ? "" : ReadTrimmedChars(record, kAlias, kAliasSize);
}

void StoreUsersSysFields(const SessionRecord& session, std::string_view clockTime, int32_t today,
                         MutableRecordBytes record, int16_t checkpoint) {
  bool goodbye = LogOffRequested(session);
  StoreByte(record, kPageLength, session.pageLength, checkpoint);
  StoreByte(record, kByte236, session.usersSysByte236, checkpoint);
  StoreByte(record, kUpdatedMark, 1, checkpoint);
  StoreChars(record, kLastCallTime, 6, clockTime.substr(0, 5));
  StoreChars(record, kDefaultProtocol, 1, session.defaultProtocol);
  StoreInt16(record, kSecurityLevel, session.securityLevel);
  StoreInt16(record, kUploads, session.totalUploads);
  StoreInt16(record, kDownloads, session.totalDownloads);
  StoreInt32(record, kDownloadCounter, session.downloadBytesToday);
  int32_t elapsed = session.minutesAdjust + session.elapsedMinutesToday;
  if (goodbye) elapsed += session.minutesUsed;
  StoreInt16(record, kElapsedToday, elapsed);
  if (goodbye) StoreUint16(record, kLastCallDay, today);
  StoreUint16(record, kExpirationDay, DayNumberOfYymmdd(session.expirationDate));
  StoreInt16(record, kNumber226, session.userInfoNumber10);
  StoreInt32(record, kLong228, session.usersSysLong228);
  StoreInt32(record, kLong232, session.usersSysLong232);
  StoreWidened(record, kValue250, session.usersSysValue250);
  StoreWidened(record, kMessagesLeft, session.messagesLeft);
  if (record.size() >= kUsersSysLongSize && ReadByte(record, kAliasMark) != '0') {
    StoreChars(record, kAlias, kAliasSize, session.aliasName);
  }
}
