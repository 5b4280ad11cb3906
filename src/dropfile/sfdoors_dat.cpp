// SFDOORS.DAT: 32 lines, or 33 with a last line some BBSes add.
#include "dropfile/drop_files.h"
#include "dropfile/name_case.h"
#include "dropfile/text_drop_file.h"

using namespace dropfile;

namespace {

constexpr int16_t kReadCheckpoint = 120;
constexpr int16_t kWriteCheckpoint = 9922;
// The longer of the two forms; for a 32-line file DropFileLines supplies an empty 33rd line.
constexpr size_t kLineCount = 33;

void ReadConnectSpeed(SessionRecord& record, const std::string& text) {
  // Any text whose leading number is 0 becomes LOCAL, and WriteConnectSpeed turns that back into a
  // plain 0.
  record.connectSpeed = platform::LeadingNumber(text) == 0 ? "LOCAL" : text;
}

std::string WriteConnectSpeed(const SessionRecord& record) {
  return record.connectSpeed == "LOCAL" ? "0" : record.connectSpeed;
}

void ReadGraphics(SessionRecord& record, const std::string& text) {
  // The text is kept as it came, so the writer returns the line with its own spelling, while the
  // test below ignores case. Text other than TRUE leaves both flags as they were.
  record.sfGraphicsText = text;
  if (UpperCase(text) == "TRUE") {
    record.ansiDetected = -1;
    record.graphicsMode = -1;
  }
}

// Seconds since midnight; the logon text is hours and minutes without leading zeros (10:5).
void ReadLogonSeconds(SessionRecord& record, const std::string& text) {
  record.logonSeconds = NumberIn<int32_t>(text);
  // 36300 seconds give 36300 / 3600 = 10 hours and 300 / 60 = 5 minutes, hence 10:5.
  record.logonTimeText = std::to_string(record.logonSeconds / 3600) + ":" +
                         std::to_string(record.logonSeconds % 3600 / 60);
}

void ReadErrorCorrecting(SessionRecord& record, const std::string& text) {
  if (UpperCase(text) == "TRUE") record.errorCorrecting = 1;
}

std::string WriteErrorCorrecting(const SessionRecord& record) {
  return record.errorCorrecting == 1 ? "TRUE" : "FALSE";
}

using S = SessionRecord;

constexpr LineRule kSfDoors[] = {
    {1, Number<&S::userRecordNumber>},
    {2, Name<&S::userName>},
    {3, Text<&S::password>},
    {4, Name<&S::firstName>},
    {5, ReadConnectSpeed, WriteConnectSpeed},
    {6, Number<&S::comPort>},
    {7, ReadNumber<&S::minutesAtEntry>, WriteNumber<&S::minutesLeft>},
    {8, Number<&S::sfLine8Value>},
    {9, Text<&S::sfLine9>},
    {10, ReadGraphics, WriteText<&S::sfGraphicsText>},
    {11, Number<&S::securityLevel>},
    {12, Number<&S::totalUploads>},
    {13, Number<&S::totalDownloads>},
    {14, Number<&S::timeAllowed>},
    {15, ReadLogonSeconds, WriteNumber<&S::logonSeconds>},
    {16, Number<&S::sfLine16Value>},
    {17, Text<&S::sfLine17>},
    {18, Text<&S::sfLine18>},
    {19, Text<&S::sfLine19>},
    {20, Text<&S::sfLine20>},
    {21, ReadErrorCorrecting, WriteErrorCorrecting},
    {22, Text<&S::sfLine22>},
    {23, Text<&S::sfLine23>},
    {24, Number<&S::nodeNumber>},
    {25, Number<&S::sfLine25Value>},
    {26, Number<&S::filesDownloadedToday>},
    {27, Number<&S::dailyDownloadLimitK>},
    {28, Number<&S::downloadKToday>},
    {29, Number<&S::totalUploadK>},
    {30, Number<&S::totalDownloadK>},
    {31, Text<&S::homePhone>},
    {32, Text<&S::callerCity>},
    {33, ReadWhenNotEmpty<ReadText<&S::extraLastLine>>, WriteText<&S::extraLastLine>},
};
// WrittenLines takes rules from the front of the table by count, so a gap or swap would put values
// on the wrong lines.
static_assert(NumberedInOrder(kSfDoors) && std::size(kSfDoors) == kLineCount);

void ParseSfDoors(std::string_view contents, SessionRecord& record) {
  // No rule sets the display flag, last call date or call count, so they get their values here.
  record.screenDisplay = -1;
  record.lastCallDate = ClockShortDate();
  LogonAtClock(record);
  record.timesOn = 1;
  ApplyReadRules(kSfDoors, DropFileLines(contents, kLineCount, LineTrim::kBlanks), record);
  // Comes last because the names are in the record only after the rules have run.
  BlankControlBytesInNames(record);
}

std::string SfDoorsContents(const SessionRecord& record) {
  return WrittenLines(kSfDoors, record.extraLastLine.empty() ? 32 : 33, record);
}

}  // namespace

// The short and long forms are the two lengths that SfDoorsContents can write.
const TextFormat kSfDoorsFormat{.parse = ParseSfDoors,
                                .contents = SfDoorsContents,
                                .shortForm = 32,
                                .longForm = 33,
                                .readCheckpoint = kReadCheckpoint,
                                .writeCheckpoint = kWriteCheckpoint};
