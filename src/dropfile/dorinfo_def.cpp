// DORINFOx.DEF: 12 lines, or 13 with a last line some BBSes add; x is the node digit.
#include <algorithm>

#include "dropfile/drop_files.h"
#include "dropfile/name_case.h"
#include "dropfile/text_drop_file.h"

using namespace dropfile;

namespace {

constexpr int16_t kReadCheckpoint = 40;
constexpr int16_t kWriteCheckpoint = 9920;
constexpr size_t kLineCount = 13;

// 2400 BAUD,N,8,1 gives 2400. BBSes on Linux also write the bare number, which is the speed.
void ReadSpeedLine(SessionRecord& record, const std::string& text) {
  record.dorinfoSpeedLine = text;
  size_t blank = text.find(' ');
  if (blank != std::string::npos) {
    record.connectSpeed = text.substr(0, blank);
  } else if (!text.empty()) {
    record.connectSpeed = text;
  }
}

void ReadLastName(SessionRecord& record, const std::string& text) {
  ReadName<&SessionRecord::lastName>(record, text);
  record.userName = record.firstName + " " + record.lastName;
}

void ReadGraphics(SessionRecord& record, const std::string& text) {
  record.graphicsText = text;
  record.graphicsMode = TrimLeadingBlanks(text) == "0" ? 0 : -1;
}

std::string WriteBbsName(const SessionRecord& record) { return TrimBlanks(record.dropBbsName); }

std::string WritePort(const SessionRecord& record) {
  return IsLocalSession(record) ? "COM0" : record.comPortText;
}

// A non-negative number keeps the blank in front that stands for its sign.
template <auto field>
std::string WriteSignedNumber(const SessionRecord& record) {
  return (record.*field >= 0 ? " " : "") + std::to_string(record.*field);
}

using S = SessionRecord;

constexpr LineRule kDorinfo[] = {
    {1, ReadName<&S::dropBbsName>, WriteBbsName},
    {2, Name<&S::dropSysopFirstName>},
    {3, Name<&S::dropSysopLastName>},
    {4, ReadPort, WritePort},
    {5, ReadSpeedLine, WriteText<&S::dorinfoSpeedLine>},
    {6, Text<&S::recordLockingText>},
    {7, Name<&S::firstName>},
    {8, ReadLastName, WriteText<&S::lastName>},
    {9, Text<&S::callerCity>},
    {10, ReadGraphics, WriteText<&S::graphicsText>},
    {11, ReadNumber<&S::securityLevel>, WriteSignedNumber<&S::securityLevel>},
    {12, ReadNumber<&S::minutesAtEntry>, WriteSignedNumber<&S::minutesLeft>},
    {13, Text<&S::extraLastLine>},
};
static_assert(NumberedInOrder(kDorinfo) && std::size(kDorinfo) == kLineCount);

// The x of DORINFOx.DEF: the 8th of the path's last 12 characters; 1 without a digit there.
int16_t NodeFromPath(std::string_view path) {
  std::string_view name = path.substr(path.size() - std::min<size_t>(12, path.size()));
  return std::max<int16_t>(1, NumberIn<int16_t>(name.substr(std::min<size_t>(7, name.size()), 1)));
}

void ParseDorinfo(std::string_view contents, SessionRecord& record) {
  ApplyReadRules(kDorinfo, DropFileLines(contents, kLineCount, LineTrim::kBlanks), record);
  if (record.comPort >= 1 && record.comPort <= 15) {
    record.localMode = 0;
  } else {
    record.localMode = 1;
    record.comPort = 0;
    record.isSysop = 1;
    record.connectSpeed = "LOCAL";
  }
  record.nodeNumber = NodeFromPath(record.dropFilePath);
  record.screenDisplay = -1;
  record.portSpeed = record.connectSpeed;
  LogonAtClock(record);
  record.timesOn = 1;
  record.lastCallDate = "01-01-80";
  BlankControlBytesInNames(record);
}

std::string DorinfoContents(const SessionRecord& record) {
  return WrittenLines(kDorinfo, record.extraLastLine.empty() ? 12 : 13, record);
}

}  // namespace

const TextFormat kDorinfoFormat{.parse = ParseDorinfo,
                                .contents = DorinfoContents,
                                .shortForm = 12,
                                .longForm = 13,
                                .readCheckpoint = kReadCheckpoint,
                                .writeCheckpoint = kWriteCheckpoint};
