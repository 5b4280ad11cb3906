// DOOR32.SYS: 11 lines, and the only drop file that can hand the door the caller's socket.
// Nothing is written back: no BBS reads it again.
#include <algorithm>

#include "dropfile/drop_files.h"
#include "dropfile/name_case.h"
#include "dropfile/text_drop_file.h"
#include "platform/descriptor_kind.h"
#include "platform/run_time_fault.h"
#include "platform/telnet_connection.h"

using namespace dropfile;

namespace {

constexpr int16_t kReadCheckpoint = 32;
constexpr size_t kLineCount = 11;
constexpr int16_t kMaxMinutes = 32767;

constexpr int16_t kCommSerial = 1;
constexpr int16_t kCommTelnet = 2;

// A name without its control bytes and its surrounding blanks.
std::string PrintableName(std::string_view text) {
  std::string name(text);
  BlankControlBytes(name);
  return TrimBlanks(name);
}

void ReadSpeed(SessionRecord& record, const std::string& text) {
  record.connectSpeed = text;
  record.portSpeed = text;
}

void ReadRealName(SessionRecord& record, const std::string& text) {
  record.userName = PrintableName(text);
}

void ReadAlias(SessionRecord& record, const std::string& text) {
  record.aliasName = PrintableName(text);
}

// WWIV writes the time left in seconds; its BBS line ("WWIV 5.7...") tells it apart. The
// minutes are kept within 0 and the field's largest value.
int16_t MinutesLeft(std::string_view text, std::string_view software) {
  int64_t value = platform::LeadingNumber(text);
  std::string name = UpperCase(software);
  if (name == "WWIV" || name.starts_with("WWIV ")) value /= 60;
  return static_cast<int16_t>(std::clamp<int64_t>(value, 0, kMaxMinutes));
}

// Emulation 0 is plain text; ANSI, Avatar, RIP and Max Graphics all mean ANSI colour.
void ReadEmulation(SessionRecord& record, const std::string& text) {
  record.graphicsMode = platform::LeadingNumber(text) >= 1 ? -1 : 0;
}

// The minutes of line 9 need line 4 and are read after the table.
void ReadLater(SessionRecord&, const std::string&) {}

void ReadNode(SessionRecord& record, const std::string& text) {
  record.nodeNumber = std::max<int16_t>(1, NumberIn<int16_t>(text));
}

using S = SessionRecord;

constexpr LineRule kDoor32Sys[] = {
    {1, ReadNumber<&S::commType>, nullptr},
    {2, ReadNumber<&S::callerHandle>, nullptr},
    {3, ReadSpeed, nullptr},
    {4, ReadText<&S::bbsSoftware>, nullptr},
    {5, ReadUserRecordNumber, nullptr},
    {6, ReadRealName, nullptr},
    {7, ReadAlias, nullptr},
    {8, ReadNumber<&S::securityLevel>, nullptr},
    {9, ReadLater, nullptr},
    {10, ReadEmulation, nullptr},
    {11, ReadNode, nullptr},
};
static_assert(NumberedInOrder(kDoor32Sys) && std::size(kDoor32Sys) == kLineCount);

void MakeLocal(SessionRecord& record) {
  record.comPort = 0;
  record.localMode = 1;
  record.connectSpeed = "LOCAL";
}

void UseHandle(SessionRecord& record, std::string reason) {
  record.useFossil = 1;
  record.callerOnHandle = 1;
  record.connectionReason = std::move(reason);
}

std::string StandardInputText() {
  if (platform::StandardDescriptorWasClosed(platform::kStandardInput)) return "closed";
  return platform::DescribeDescriptor(platform::kStandardInput);
}

// "/FD" puts the caller on standard input and output, unless that is no line at all (a BBS's
// socket door has /dev/null there) while line 2 names an open socket. Otherwise the comm type
// decides: telnet is the inherited socket the handle names (standard input and output for a
// negative handle), serial the port the handle numbers, anything else local, unless the handle
// is an open TCP socket (WWIV writes comm type 0 for the caller's socket too).
void ChooseConnection(SessionRecord& record) {
  record.comPort = 1;
  record.comPortText = "COM1";
  const std::string socketText = "the open socket " + std::to_string(record.callerHandle);
  if (UsesFossil(record)) {
    if (!platform::IsOpenSocket(record.callerHandle)) return;
    if (platform::IsConnection(platform::kStandardInput)) {
      record.connectionReason = "/FD; DOOR32.SYS names " + socketText + ", which is left alone";
    } else {
      UseHandle(record, "/FD, but standard input is " + StandardInputText() +
                            "; DOOR32.SYS names " + socketText);
    }
    return;
  }
  switch (record.commType) {
    case kCommTelnet:
      record.useFossil = 1;
      if (record.callerHandle < 0) return;
      if (!platform::IsOpenSocket(record.callerHandle)) {
        Fault(kDeviceUnavailable, kReadCheckpoint);
      }
      record.callerOnHandle = 1;
      return;
    case kCommSerial:
      if (record.callerHandle < 1 || record.callerHandle > 15) {
        Fault(kDeviceUnavailable, kReadCheckpoint);
      }
      record.comPort = static_cast<int16_t>(record.callerHandle);
      record.comPortText = "COM" + std::to_string(record.comPort);
      return;
    default:
      if (platform::IsTcpSocket(record.callerHandle)) {
        UseHandle(record, "DOOR32.SYS says comm type " + std::to_string(record.commType) +
                              " but names " + socketText);
        return;
      }
      MakeLocal(record);
  }
}

void ParseDoor32Sys(std::string_view contents, SessionRecord& record) {
  size_t linesInFile = 0;
  std::vector<std::string> lines =
      DropFileLines(contents, kLineCount, LineTrim::kBlanks, &linesInFile);
  if (linesInFile < kLineCount) Fault(kInputPastEnd, kReadCheckpoint);
  ApplyReadRules(kDoor32Sys, lines, record);
  record.minutesAtEntry = MinutesLeft(lines[8], record.bbsSoftware);
  if (record.userName.empty()) record.userName = record.aliasName;
  ChooseConnection(record);
  record.screenDisplay = -1;
  record.timesOn = 1;
  record.lastCallDate = ClockShortDate();
  LogonAtClock(record);
  BlankControlBytesInNames(record);
}

}  // namespace

const TextFormat kDoor32SysFormat{.parse = ParseDoor32Sys, .readCheckpoint = kReadCheckpoint};
