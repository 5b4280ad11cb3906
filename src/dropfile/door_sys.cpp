// DOOR.SYS: 52 lines, or the short form of 32 (31) lines that ends after the birth date.
#include "dropfile/drop_files.h"
#include "dropfile/name_case.h"
#include "dropfile/text_drop_file.h"
#include "platform/clock.h"

using namespace dropfile;

namespace {

constexpr int16_t kReadCheckpoint = 30;
constexpr int16_t kWriteCheckpoint = 9919;
constexpr size_t kLongForm = 52;
constexpr size_t kShortForm = 32;

void ReadSpeedLine(SessionRecord& record, const std::string& text) {
  record.doorSysSpeedLine = text;
  record.connectSpeed = text;
}

// 03/14/94 and 03-14-1994 both become 03-14-94. A text of neither length is no date of either
// form and is kept as it is, so that an empty line goes back empty rather than as "--".
void ReadLastCallDate(SessionRecord& record, const std::string& text) {
  if (text.size() != 8 && text.size() != 10) {
    record.lastCallDate = text;
    return;
  }
  record.lastCallDate =
      text.substr(0, 2) + "-" + text.substr(3, 2) + "-" + text.substr(text.size() - 2);
}

void ReadGraphics(SessionRecord& record, const std::string& text) {
  record.graphicsText = UpperCase(text);
  record.graphicsMode = record.graphicsText == "GR" || record.graphicsText == "RIP" ? -1 : 0;
}

std::string WriteConferenceNumber(const SessionRecord& record) {
  return TrimLeadingBlanks(record.conferenceNumber);
}

void ReadRecordLocking(SessionRecord& record, const std::string& text) {
  record.recordLockingText = text;
  record.recordLocking = text == "Y" ? 1 : 0;
}

void ReadLogonTime(SessionRecord& record, const std::string& text) {
  record.logonTimeText = text;
  record.logonMinute = platform::MinuteOfDay(text);
}

using S = SessionRecord;

constexpr LineRule kDoorSys[] = {
    {1, ReadPort, WriteText<&S::comPortText>},
    {2, ReadSpeedLine, WriteText<&S::doorSysSpeedLine>},
    {3, Number<&S::dataBits>},
    {4, Number<&S::nodeNumber>},
    {5, Text<&S::portSpeed>},
    {6, YesNo<&S::screenDisplay>},
    {7, YesNo<&S::printerOn>},
    {8, YesNo<&S::pageBell>},
    {9, YesNo<&S::callerAlarm>},
    {10, Name<&S::userName>},
    {11, Text<&S::callerCity>},
    {12, Text<&S::homePhone>},
    {13, Text<&S::dataPhone>},
    {14, Text<&S::password>},
    {15, Number<&S::securityLevel>},
    {16, Number<&S::timesOn>},
    {17, ReadLastCallDate, WriteText<&S::lastCallDate>},
    {18, Text<&S::secondsLeftText>},
    {19, ReadNumber<&S::minutesAtEntry>, WriteNumber<&S::minutesLeft>},
    {20, ReadGraphics, WriteText<&S::graphicsText>},
    {21, Number<&S::pageLength>},
    {22, Text<&S::expertMode>},
    {23, Text<&S::conferenceList>},
    {24, ReadText<&S::conferenceNumber>, WriteConferenceNumber},
    {25, Text<&S::expirationDate>},
    {26, ReadUserRecordNumber, WriteNumber<&S::userRecordNumber>},
    {27, Text<&S::defaultProtocol>},
    {28, Number<&S::totalUploads>},
    {29, Number<&S::totalDownloads>},
    {30, Number<&S::downloadKToday>},
    {31, Number<&S::dailyDownloadLimitK>},
    {32, Text<&S::birthDate>},
    {33, Text<&S::mainPath>},
    {34, Text<&S::genPath>},
    {35, Name<&S::dropSysopName>},
    {36, Name<&S::aliasName>},
    {37, Text<&S::eventTime>},
    {38, kErrorCorrectingYesNo},
    {39, Text<&S::ansiNgText>},
    {40, ReadRecordLocking, WriteText<&S::recordLockingText>},
    {41, Number<&S::defaultColor>},
    {42, Number<&S::timeCredits>},
    {43, Text<&S::lastNewScanDate>},
    {44, ReadLogonTime, WriteText<&S::logonTimeText>},
    {45, Text<&S::lastCallTime>},
    {46, Number<&S::maxDailyFiles>},
    {47, Number<&S::filesDownloadedToday>},
    {48, Number<&S::totalUploadK>},
    {49, Number<&S::totalDownloadK>},
    {50, Text<&S::userComment>},
    {51, Number<&S::doorsOpened>},
    {52, Number<&S::messagesLeft>},
};
static_assert(NumberedInOrder(kDoorSys) && std::size(kDoorSys) == kLongForm);

void ParseDoorSys(std::string_view contents, SessionRecord& record) {
  ApplyReadRules(kDoorSys, DropFileLines(contents, kLongForm, LineTrim::kBlanks), record);
  if (record.comPort < 1 || record.comPort > 15) {
    record.comPort = 0;
    record.localMode = 1;
    record.connectSpeed = "LOCAL";
  }
  if (record.logonTimeText.empty()) LogonAtClock(record);
  BlankControlBytesInNames(record);
}

std::string DoorSysContents(const SessionRecord& record) {
  bool longForm = !record.mainPath.empty() && !record.genPath.empty();
  return WrittenLines(kDoorSys, longForm ? kLongForm : kShortForm, record);
}

}  // namespace

const TextFormat kDoorSysFormat{.parse = ParseDoorSys,
                                .contents = DoorSysContents,
                                .shortForm = kShortForm,
                                .longForm = kLongForm,
                                .readCheckpoint = kReadCheckpoint,
                                .writeCheckpoint = kWriteCheckpoint};
