#include "dropfile/pcboard_bytes.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/dos_text.h"
#include "platform/run_time_fault.h"

namespace {

// Characters start..start+length-1 (1-based) of text, as far as text reaches.
std::string_view Mid(std::string_view text, size_t start, size_t length) {
  if (start > text.size()) return {};
  return text.substr(start - 1, length);
}

}  // namespace

int16_t ReadInt16(RecordBytes record, size_t offset) {
  return static_cast<int16_t>(record[offset] | (record[offset + 1] << 8));
}

int32_t ReadInt32(RecordBytes record, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = (value << 8) | record[offset + i];
  return static_cast<int32_t>(value);
}

uint8_t ReadByte(RecordBytes record, size_t offset) { return record[offset]; }

std::string ReadChars(RecordBytes record, size_t offset, size_t size) {
  return std::string(record.begin() + offset, record.begin() + offset + size);
}

std::string ReadTrimmedChars(RecordBytes record, size_t offset, size_t size) {
  std::string text = ReadChars(record, offset, size);
  std::replace(text.begin(), text.end(), '\0', ' ');
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int16_t ReadFlag2(RecordBytes record, size_t offset) {
  return ReadChars(record, offset, 2) == "-1" ? -1 : 0;
}

int16_t ClampToInt16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

void StoreInt16(MutableRecordBytes record, size_t offset, int64_t value) {
  auto bits = static_cast<uint16_t>(ClampToInt16(value));
  record[offset] = static_cast<uint8_t>(bits);
  record[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

void StoreUint16(MutableRecordBytes record, size_t offset, int64_t value) {
  auto bits = static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 65535));
  record[offset] = static_cast<uint8_t>(bits);
  record[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

void StoreInt32(MutableRecordBytes record, size_t offset, int64_t value) {
  auto bits = static_cast<uint32_t>(static_cast<int32_t>(std::clamp<int64_t>(
      value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
  for (size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

void StoreByte(MutableRecordBytes record, size_t offset, int32_t value, int16_t checkpoint) {
  if (value < 0 || value > 255) Fault(kIllegalFunctionCall, checkpoint);
  record[offset] = static_cast<uint8_t>(value);
}

void StoreChars(MutableRecordBytes record, size_t offset, size_t size, std::string_view text) {
  if (ReadTrimmedChars(record, offset, size) == text) return;
  for (size_t i = 0; i < size; ++i) {
    record[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
  }
}

void StoreFlag2(MutableRecordBytes record, size_t offset, int16_t value) {
  std::string text = (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
  StoreChars(record, offset, 2, text);
}

std::string DateFromYymmdd(std::string_view yymmdd) {
  return std::string(Mid(yymmdd, 3, 2)) + "-" + std::string(Mid(yymmdd, 5, 2)) + "-" +
         std::string(Mid(yymmdd, 1, 2));
}

std::string YymmddFromDate(std::string_view date) {
  std::string_view year = date.size() >= 2 ? date.substr(date.size() - 2) : date;
  return std::string(year) + std::string(Mid(date, 1, 2)) + std::string(Mid(date, 4, 2));
}

int32_t DayNumber(int year, int month, int day) {
  static constexpr std::array<int, 12> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151,
                                                           181, 212, 243, 273, 304, 334};
  if (month < 1 || month > 12) return 0;
  int64_t yearDays = (static_cast<int64_t>(year) * 36525 - 69397500) / 100;
  return static_cast<int32_t>(yearDays + day + kDaysBeforeMonth[month - 1]);
}

int32_t DayNumberOfYymmdd(std::string_view yymmdd) {
  return DayNumber(1900 + platform::LeadingDigits(Mid(yymmdd, 1, 2)),
                   platform::LeadingDigits(Mid(yymmdd, 3, 2)),
                   platform::LeadingDigits(Mid(yymmdd, 5, 2)));
}
