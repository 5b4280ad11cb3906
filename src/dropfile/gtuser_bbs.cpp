// GTUSER.BBS: one line whose fields are found by the positions of its blanks. It is only read;
// nothing is written back.
#include <algorithm>
#include <array>

#include "dropfile/drop_files.h"
#include "dropfile/name_case.h"
#include "dropfile/text_drop_file.h"
#include "platform/clock.h"
#include "platform/run_time_fault.h"

using namespace dropfile;

namespace {

constexpr int16_t kReadCheckpoint = 45;
constexpr int16_t kIllegalFunctionCall = 5;
constexpr int kFieldCount = 8;

// 1-based position of the first blank at or after the 1-based start, 0 when there is none.
size_t BlankFrom(std::string_view line, size_t start) {
  if (start > line.size()) return 0;
  size_t found = line.find(' ', start - 1);
  return found == std::string_view::npos ? 0 : found + 1;
}

// Field k runs from the k-th of the nine blanks up to the next one. The seventh blank is looked
// for one character further on than the others. A line with too few blanks cannot be cut into
// fields and is a fault, as it always was.
std::array<std::string, kFieldCount + 1> CutFields(std::string_view line) {
  std::array<size_t, kFieldCount + 2> blank{};
  blank[1] = BlankFrom(line, 1);
  for (int k = 2; k <= kFieldCount + 1; ++k) {
    if (blank[k - 1] == 0) Fault(kIllegalFunctionCall, kReadCheckpoint);
    blank[k] = BlankFrom(line, blank[k - 1] + (k == 7 ? 2 : 1));
  }
  if (blank[kFieldCount + 1] == 0) Fault(kIllegalFunctionCall, kReadCheckpoint);

  std::array<std::string, kFieldCount + 1> fields;
  for (int k = 1; k <= kFieldCount; ++k) {
    fields[k] = TrimBlanks(line.substr(blank[k] - 1, blank[k + 1] - blank[k]));
  }
  return fields;
}

// The security level is coded in the line's first character.
int32_t SecurityFromCode(unsigned char code) {
  if (code >= '0' && code <= '9') return 110 - code;
  if (code >= 'A' && code <= 'Z') return 117 - code;
  if (code >= 'a' && code <= 'z') return 123 - code;
  return 63;
}

void ReadSpeed(SessionRecord& record, const std::string& speed) {
  size_t comma = speed.find(',');
  if (comma != std::string::npos) {
    record.portSpeed = TrimLeadingBlanks(speed.substr(0, comma));
    record.connectSpeed = TrimTrailingBlanks(speed.substr(comma + 1));
  } else {
    record.connectSpeed = speed;
  }
  if (Contains(speed, "LOCAL")) {
    record.connectSpeed = "LOCAL";
    record.localMode = 1;
  }
}

// The smaller of the two limits less the minutes since the logon, also across midnight.
int16_t MinutesAtEntry(const std::string& firstLimit, const std::string& secondLimit,
                       int16_t logonMinute) {
  int64_t sinceLogon = platform::ClockMinuteOfDay() - logonMinute;
  if (sinceLogon < 0) sinceLogon += 1440;
  int64_t minutes =
      std::min(platform::LeadingNumber(firstLimit), platform::LeadingNumber(secondLimit)) -
      sinceLogon;
  return static_cast<int16_t>(std::clamp<int64_t>(minutes, INT16_MIN, INT16_MAX));
}

void ParseGtUser(std::string_view contents, SessionRecord& record) {
  std::string line = DropFileLines(contents, 1, LineTrim::kBlanks).front();
  std::array<std::string, kFieldCount + 1> field = CutFields(line);

  record.securityLevel = SecurityFromCode(static_cast<unsigned char>(line.front()));
  record.firstName = field[1];
  record.lastName = field[2] == ";" ? " " : field[2];
  record.userName = record.firstName + " " + record.lastName;
  if (Contains(line, " SY ")) record.isSysop = 1;
  ReadSpeed(record, field[4]);
  if (field[5] == "ANSI") record.graphicsMode = -1;
  record.lastCallDate = field[6];
  record.logonTimeText = line.substr(line.size() - std::min<size_t>(5, line.size()));
  record.logonMinute = platform::MinuteOfDay(record.logonTimeText);
  record.minutesAtEntry = MinutesAtEntry(field[7], field[8], record.logonMinute);
  record.screenDisplay = -1;
  BlankControlBytesInNames(record);
}

}  // namespace

const TextFormat kGtUserFormat{.parse = ParseGtUser, .readCheckpoint = kReadCheckpoint};
