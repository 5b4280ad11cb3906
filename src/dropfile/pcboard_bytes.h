// The field encodings of PCBoard's binary records: little-endian numbers, fixed text fields
// (blank- or NUL-padded), two-character flags, yymmdd dates and day numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using RecordBytes = std::span<const uint8_t>;
using MutableRecordBytes = std::span<uint8_t>;

// Error number of a value that a field cannot take (a security level of 300 in a byte).
constexpr int16_t kIllegalFunctionCall = 5;

int16_t ReadInt16(RecordBytes record, size_t offset);
int32_t ReadInt32(RecordBytes record, size_t offset);
uint8_t ReadByte(RecordBytes record, size_t offset);
// The field's bytes as they are.
std::string ReadChars(RecordBytes record, size_t offset, size_t size);
// The field's bytes with NULs taken as blanks, leading and trailing blanks removed.
std::string ReadTrimmedChars(RecordBytes record, size_t offset, size_t size);
// -1 when the two characters are "-1", else 0.
int16_t ReadFlag2(RecordBytes record, size_t offset);

// Numbers beyond the field's range are stored as the nearest value the field holds.
void StoreInt16(MutableRecordBytes record, size_t offset, int64_t value);
void StoreUint16(MutableRecordBytes record, size_t offset, int64_t value);
void StoreInt32(MutableRecordBytes record, size_t offset, int64_t value);
// A byte field takes 0-255; any other value faults with kIllegalFunctionCall at checkpoint.
void StoreByte(MutableRecordBytes record, size_t offset, int32_t value, int16_t checkpoint);
// Left-aligned, padded with blanks or cut to the field's size. A field that already reads as
// the text (NULs as blanks, surrounding blanks dropped) keeps its bytes, padding included.
void StoreChars(MutableRecordBytes record, size_t offset, size_t size, std::string_view text);
// The two-character text of the number: "-1" for -1, " 0" for 0.
void StoreFlag2(MutableRecordBytes record, size_t offset, int16_t value);

int16_t ClampToInt16(int64_t value);

// 940314 becomes 03-14-94, and back.
std::string DateFromYymmdd(std::string_view yymmdd);
std::string YymmddFromDate(std::string_view date);

// Days since 31 December 1899 as PCBoard counts them: 1 January 1900 is day 1, and no leap
// day is counted after February. 0 for a month outside 1-12.
int32_t DayNumber(int year, int month, int day);
// The day number of a yymmdd date of the years 1900-1999; 0 for a text that is no date.
int32_t DayNumberOfYymmdd(std::string_view yymmdd);
