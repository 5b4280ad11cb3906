// CALLINFO.BBS: 36 lines; lines 31-36 are optional and count only when not empty.
#include <algorithm>
#include <array>
#include <utility>

#include "dropfile/drop_files.h"
#include "dropfile/name_case.h"
#include "dropfile/text_drop_file.h"

using namespace dropfile;

namespace {

constexpr int16_t kReadCheckpoint = 20;
constexpr int16_t kWriteCheckpoint = 9917;
constexpr size_t kLineCount = 36;

// Line 2 carries a code for the classic speeds; any other text is the speed itself.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kSpeedCodes{{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};

void MakeLocal(SessionRecord& record) {
  record.connectSpeed = "LOCAL";
  record.localMode = 1;
}

void ReadSpeedCode(SessionRecord& record, const std::string& text) {
  record.connectSpeed = text;
  for (const auto& [code, speed] : kSpeedCodes) {
    if (text == code) record.connectSpeed = speed;
  }
  if (record.connectSpeed == "LOCAL") record.localMode = 1;
}

std::string WriteSpeedCode(const SessionRecord& record) {
  for (const auto& [code, speed] : kSpeedCodes) {
    if (record.connectSpeed == speed) return std::string(code);
  }
  return record.connectSpeed;
}

void ReadLastCallStamp(SessionRecord& record, const std::string& text) {
  record.lastCallStamp = text;
  record.lastCallDate = text.substr(0, 8);
  std::replace(record.lastCallDate.begin(), record.lastCallDate.end(), '/', '-');
}

void ReadLine28(SessionRecord& record, const std::string& text) {
  record.callInfoLine28 = text;
  if (UpperCase(text) == "LOCAL") MakeLocal(record);
}

void ReadCallInfoPort(SessionRecord& record, const std::string& text) {
  ReadPort(record, text);
  if (record.comPort < 1 || record.comPort > 15) {
    record.comPort = 0;
    MakeLocal(record);
  }
}

void ReadConnectionText(SessionRecord& record, const std::string& text) {
  record.connectionText = text;
  if (Contains(text, "MNP")) record.errorCorrecting = -1;
}

void ReadNodeNumber(SessionRecord& record, const std::string& text) {
  record.nodeNumber = 1;
  if (!text.empty()) record.nodeNumber = std::max<int16_t>(1, NumberIn<int16_t>(text));
}

using S = SessionRecord;

constexpr LineRule kCallInfo[] = {
    {1, Name<&S::userName>},
    {2, ReadSpeedCode, WriteSpeedCode},
    {3, Text<&S::callerCity>},
    {4, Number<&S::securityLevel>},
    {5, ReadNumber<&S::minutesAtEntry>, WriteNumber<&S::minutesLeft>},
    {6,
     [](SessionRecord& record, const std::string& text) {
       record.graphicsText = text;
       record.graphicsMode = text == "COLOR" ? -1 : 0;
     },
     WriteText<&S::graphicsText>},
    {7, Text<&S::password>},
    {8, ReadUserRecordNumber, WriteNumber<&S::userRecordNumber>},
    {9, Number<&S::minutesUsed>},
    {10, Text<&S::callInfoLine10>},
    {11, ReadLogonStamp, WriteText<&S::logonStamp>},
    {12, Text<&S::conferenceList>},
    {13, Number<&S::filesDownloadedToday>},
    {14, Number<&S::dailyDownloadLimitK>},
    {15, Number<&S::downloadKToday>},
    {16, Number<&S::callInfoLine16Value>},
    {17, Text<&S::homePhone>},
    {18, ReadLastCallStamp, WriteText<&S::lastCallStamp>},
    {19, Text<&S::expertMode>},
    {20, Text<&S::defaultProtocol>},
    {21, Text<&S::lastNewScanDate>},
    {22, Number<&S::timesOn>},
    {23, Number<&S::pageLength>},
    {24, Text<&S::callInfoLine24>},
    {25, Number<&S::totalUploads>},
    {26, Number<&S::totalDownloads>},
    {27, Text<&S::callInfoLine27>},
    {28, ReadLine28, WriteText<&S::callInfoLine28>},
    {29, ReadCallInfoPort, WriteText<&S::comPortText>},
    {30, Text<&S::birthDate>},
    {31, ReadWhenNotEmpty<ReadText<&S::portSpeed>>, WriteText<&S::portSpeed>},
    {32, ReadWhenNotEmpty<ReadText<&S::callInfoLine32>>, WriteText<&S::callInfoLine32>},
    {33, ReadWhenNotEmpty<ReadConnectionText>, WriteText<&S::connectionText>},
    {34, ReadWhenNotEmpty<ReadText<&S::callInfoLine34>>, WriteText<&S::callInfoLine34>},
    {35, ReadNodeNumber, WriteNumber<&S::nodeNumber>},
    {36, ReadWhenNotEmpty<ReadText<&S::callInfoLine36>>, WriteText<&S::callInfoLine36>},
};
static_assert(NumberedInOrder(kCallInfo) && std::size(kCallInfo) == kLineCount);

void ParseCallInfo(std::string_view contents, SessionRecord& record) {
  ApplyReadRules(kCallInfo, DropFileLines(contents, kLineCount, LineTrim::kBlanks), record);
  record.screenDisplay = -1;
  BlankControlBytesInNames(record);
}

std::string CallInfoContents(const SessionRecord& record) {
  return WrittenLines(kCallInfo, kLineCount, record);
}

}  // namespace

const TextFormat kCallInfoFormat{.parse = ParseCallInfo,
                                 .contents = CallInfoContents,
                                 .shortForm = kLineCount,
                                 .longForm = kLineCount,
                                 .readCheckpoint = kReadCheckpoint,
                                 .writeCheckpoint = kWriteCheckpoint};
