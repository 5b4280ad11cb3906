#include <algorithm>

#include "dropfile/pcboard_records.h"
#include "dropfile/text_drop_file.h"

namespace {

constexpr size_t kScreenDisplay = 0;
constexpr size_t kPrinterOn = 2;
constexpr size_t kPageBell = 4;
constexpr size_t kCallerAlarm = 6;
constexpr size_t kSysopNext = 8;
constexpr size_t kErrorCorrecting = 9;
constexpr size_t kGraphics = 11;
constexpr size_t kNodeChat = 12;
constexpr size_t kPortSpeed = 13;
constexpr size_t kConnectSpeed = 18;
constexpr size_t kSpeedSize = 5;
constexpr size_t kUserRecordNumber = 23;
constexpr size_t kFirstName = 25;
constexpr size_t kPassword = 40;
constexpr size_t kLogonMinute = 52;
constexpr size_t kMinutesUsed = 54;
constexpr size_t kLogonTime = 56;
constexpr size_t kTimeAllowed = 61;
constexpr size_t kDownloadLimitK = 63;
constexpr size_t kConference = 65;
constexpr size_t kLanguage = 80;
constexpr size_t kUserName = 84;
constexpr size_t kMinutesLeft = 109;
constexpr size_t kNodeNumber = 111;
constexpr size_t kComPortDigit = 125;

void StoreToggles(const SessionRecord& session, MutableRecordBytes record) {
  StoreFlag2(record, kScreenDisplay, session.screenDisplay);
  StoreFlag2(record, kPrinterOn, session.printerOn);
  StoreFlag2(record, kPageBell, session.pageBell);
  StoreFlag2(record, kCallerAlarm, session.callerAlarm);
  StoreChars(record, kSysopNext, 1, session.sysopNextFlag);
}

}  // namespace

void TakePcboardSysSpeeds(RecordBytes record, SessionRecord& session) {
  session.portSpeed = ReadTrimmedChars(record, kPortSpeed, kSpeedSize);
  session.connectSpeed = dropfile::UpperCase(ReadTrimmedChars(record, kConnectSpeed, kSpeedSize));
}

void TakePcboardSysFields(RecordBytes record, PcboardFields fields, SessionRecord& session) {
  bool all = fields == PcboardFields::kAll;
  session.screenDisplay = ReadFlag2(record, kScreenDisplay);
  session.printerOn = ReadFlag2(record, kPrinterOn);
  session.pageBell = ReadFlag2(record, kPageBell);
  session.callerAlarm = ReadFlag2(record, kCallerAlarm);
  session.sysopNextFlag = ReadTrimmedChars(record, kSysopNext, 1);
  session.errorCorrecting = ReadFlag2(record, kErrorCorrecting) == -1 ? 1 : 0;
  bool graphics = ReadByte(record, kGraphics) == 'Y';
  session.graphicsText = std::string(graphics ? "Y" : "N");
  session.graphicsMode = graphics ? -1 : 0;
  session.nodeChatStatus = ReadChars(record, kNodeChat, 1);
  session.userRecordNumber = ReadInt16(record, kUserRecordNumber);
  session.isSysop = session.userRecordNumber == 1 ? 1 : 0;
  session.firstName = ReadTrimmedChars(record, kFirstName, 15);
  if (all) session.password = ReadTrimmedChars(record, kPassword, 12);
  session.logonMinute = ReadInt16(record, kLogonMinute);
  if (all) session.minutesUsed = ReadInt16(record, kMinutesUsed);
  session.logonTimeText = ReadChars(record, kLogonTime, 5);
  session.timeAllowed = ReadInt16(record, kTimeAllowed);
  session.downloadLimitBytes = ReadInt16(record, kDownloadLimitK) * 1024;
  session.conferenceNumber = ReadChars(record, kConference, 1);
  if (all) {
    session.languageText = ReadChars(record, kLanguage, 4);
    session.userName = ReadTrimmedChars(record, kUserName, 25);
  }
  session.minutesAtEntry = ReadInt16(record, kMinutesLeft);
  session.nodeNumber = ReadByte(record, kNodeNumber);
  session.comPort =
      static_cast<int16_t>(platform::LeadingDigits(ReadChars(record, kComPortDigit, 1)));
}

void StorePcboardSysFields(const SessionRecord& session, PcboardFields fields,
                           MutableRecordBytes record) {
  StoreToggles(session, record);
  StoreChars(record, kGraphics, 1, session.graphicsText);
  StoreChars(record, kNodeChat, 1, session.nodeChatStatus);
  StoreInt16(record, kDownloadLimitK, session.downloadLimitBytes / 1024);
  StoreInt16(record, kMinutesUsed, session.minutesUsed);
  StoreInt16(record, kMinutesLeft, session.minutesLeft);
  if (fields == PcboardFields::kAll) {
    StoreChars(record, kLanguage, 4, dropfile::TrimBlanks(session.languageText));
  }
}

std::array<uint8_t, kPcboardSysSize> GoodbyePcboardSys(const SessionRecord& session) {
  std::array<uint8_t, kPcboardSysSize> record;
  std::fill(record.begin(), record.end(), ' ');
  StoreToggles(session, record);
  return record;
}
