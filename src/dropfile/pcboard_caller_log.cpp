#include "dropfile/pcboard_caller_log.h"

#include <string>

#include "dropfile/text_drop_file.h"
#include "platform/clock.h"
#include "platform/dos_text.h"

namespace {

constexpr size_t kLineSize = kCallerLogRecordSize - 2;

void AddRecord(std::vector<uint8_t>& records, std::string line) {
  line.resize(kLineSize, ' ');
  line += "\r\n";
  records.insert(records.end(), line.begin(), line.end());
}

}  // namespace

std::vector<uint8_t> LogOffRecords(const SessionRecord& session) {
  std::vector<uint8_t> records;
  AddRecord(records, "      Logged off from (" + session.programTitle + ")");
  AddRecord(records, "      Minutes Used:" + platform::SignedNumber(session.minutesUsed));
  AddRecord(records, dropfile::ClockShortDate() + " (" + platform::ClockHoursMinutes() + ") (" +
                         std::to_string(session.nodeNumber) + ") " +
                         dropfile::TrimBlanks(session.userName) + " Off Normally");
  AddRecord(records, std::string(kLineSize, '*'));
  return records;
}
