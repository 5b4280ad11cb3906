// TRIBBS.SYS: 18 lines, read as they stand (not trimmed) except where a line says so.
#include "dropfile/drop_files.h"
#include "dropfile/name_case.h"
#include "dropfile/text_drop_file.h"

using namespace dropfile;

namespace {

constexpr int16_t kReadCheckpoint = 73;
constexpr int16_t kWriteCheckpoint = 9950;
constexpr size_t kLineCount = 18;

// The names keep their blanks, as every line does, those of their control bytes included.
void ReadUserName(SessionRecord& record, const std::string& text) {
  record.userName = NameText(text);
  // The first name ends at the first blank; a name without one leaves firstName unchanged.
  size_t blank = record.userName.find(' ');
  if (blank != std::string::npos) record.firstName = record.userName.substr(0, blank);
}

void ReadBbsName(SessionRecord& record, const std::string& text) {
  record.dropBbsName = NameText(text);
}

template <auto field>
void ReadTrimmedText(SessionRecord& record, const std::string& text) {
  record.*field = TrimBlanks(text);
}

template <auto field>
void ReadTrimmedYFlag(SessionRecord& record, const std::string& text) {
  // Lines arrive untrimmed and YFlag accepts only an exact "Y", so "Y " would read as off without
  // the trim.
  record.*field = YFlag(TrimBlanks(text));
}

template <auto field>
inline constexpr LineCodec TrimmedYesNo{ReadTrimmedYFlag<field>, WriteYesNo<field, -1>};

// A speed of exactly "0" is a local session.
void ReadConnectSpeed(SessionRecord& record, const std::string& text) {
  record.connectSpeed = text == "0" ? "LOCAL" : text;
}

void ReadPortSpeed(SessionRecord& record, const std::string& text) {
  record.portSpeed = text == "0" ? record.connectSpeed : text;
}

template <auto field>
std::string WriteSpeed(const SessionRecord& record) {
  // Undoes the LOCAL that the two speed readers store, so a local session is written as 0 on both
  // lines.
  return record.*field == "LOCAL" ? "0" : record.*field;
}

void ReadSysopName(SessionRecord& record, const std::string& text) {
  // Trimmed before the split, since a leading blank would otherwise give an empty first name.
  record.sysopName = TrimBlanks(NameText(text));
  size_t blank = record.sysopName.find(' ');
  if (blank != std::string::npos) {
    record.sysopFirstName = record.sysopName.substr(0, blank);
    // The rest after the first blank is the last name: "ONE TWO THREE" splits into "ONE" and "TWO
    // THREE". A single word leaves both parts unchanged.
    record.sysopLastName = record.sysopName.substr(blank + 1);
  }
}

using S = SessionRecord;

constexpr LineRule kTriBbs[] = {
    {1, ReadUserRecordNumber, WriteNumber<&S::userRecordNumber>},
    {2, ReadUserName, WriteText<&S::userName>},
    {3, Text<&S::password>},
    {4, Number<&S::securityLevel>},
    {5, ReadTrimmedText<&S::expertMode>, WriteText<&S::expertMode>},
    {6, TrimmedYesNo<&S::ansiDetected>},
    {7, ReadNumber<&S::minutesAtEntry>, WriteNumber<&S::minutesLeft>},
    {8, Text<&S::homePhone>},
    {9, Text<&S::callerCity>},
    {10, Text<&S::birthDate>},
    {11, Number<&S::nodeNumber>},
    {12, Number<&S::comPort>},
    {13, ReadConnectSpeed, WriteSpeed<&S::connectSpeed>},
    {14, ReadPortSpeed, WriteSpeed<&S::portSpeed>},
    {15, Text<&S::triBbsLine15>},
    {16, TrimmedYesNo<&S::errorCorrecting>},
    {17, ReadBbsName, WriteText<&S::dropBbsName>},
    {18, ReadSysopName, WriteText<&S::sysopName>},
};
static_assert(NumberedInOrder(kTriBbs) && std::size(kTriBbs) == kLineCount);

void ParseTriBbs(std::string_view contents, SessionRecord& record) {
  ApplyReadRules(kTriBbs, DropFileLines(contents, kLineCount, LineTrim::kNone), record);
  // The values set from here on have no line in this format, so they cannot overwrite anything the
  // rules have read.
  record.screenDisplay = -1;
  LogonAtClock(record);
  record.timesOn = 1;
  record.lastCallDate = "01-01-80";
  // Needs the names in the record, so it follows the rules.
  BlankControlBytesInNames(record);
}

std::string TriBbsContents(const SessionRecord& record) {
  // All 18 lines are written even when the file read was shorter; a missing text line comes back
  // empty, provided its field has not changed since.
  return WrittenLines(kTriBbs, kLineCount, record);
}

}  // namespace

// Both forms are the same because this format has a single length.
const TextFormat kTriBbsFormat{.parse = ParseTriBbs,
                               .contents = TriBbsContents,
                               .shortForm = kLineCount,
                               .longForm = kLineCount,
                               .readCheckpoint = kReadCheckpoint,
                               .writeCheckpoint = kWriteCheckpoint};
