// The frame shared by the line-oriented drop files: each format is one table of lines saying how
// a line's text goes into the record and how the record gives it back, plus the conversions the
// tables use, the reading of the lines and the writing of the whole file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "dropfile/name_case.h"
#include "dropfile/session_record.h"
#include "platform/dos_text.h"

namespace dropfile {

// Conversions of a line's text.

// A line read as a number (platform::LeadingNumber) and stored in a field of type T, clamped
// into its range.
template <typename T>
T NumberIn(std::string_view text) {
  return platform::ClampedTo<T>(platform::LeadingNumber(text));
}

// -1 when the text is exactly "Y", else 0.
int16_t YFlag(std::string_view text);
using platform::TrimBlanks;
using platform::TrimLeadingBlanks;
using platform::TrimTrailingBlanks;
using platform::UpperCase;
bool Contains(std::string_view text, std::string_view part);
// Today as mm-dd-yy.
std::string ClockShortDate();
// logonTimeText = the clock's hh:mm, logonMinute from it.
void LogonAtClock(SessionRecord& record);

// One line of a format: how its text goes into the record and how the record gives it back.
using LineReader = void (*)(SessionRecord& record, const std::string& text);
using LineWriter = std::string (*)(const SessionRecord& record);

struct LineCodec {
  LineReader read;
  LineWriter write;
};

struct LineRule {
  constexpr LineRule(int lineNumber, LineCodec codec)
      : line(lineNumber), read(codec.read), write(codec.write) {}
  constexpr LineRule(int lineNumber, LineReader reader, LineWriter writer)
      : line(lineNumber), read(reader), write(writer) {}
  int line;
  LineReader read;
  LineWriter write;
};

// True when the rules are lines 1, 2, 3, ... in order; the format tables assert it.
constexpr bool NumberedInOrder(std::span<const LineRule> rules) {
  for (size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].line != static_cast<int>(i) + 1) return false;
  }
  return true;
}

template <auto field>
using FieldType = std::remove_cvref_t<decltype(std::declval<SessionRecord&>().*field)>;

template <auto field>
void ReadText(SessionRecord& record, const std::string& text) {
  record.*field = text;
}
template <auto field>
std::string WriteText(const SessionRecord& record) {
  return record.*field;
}
template <auto field>
void ReadNumber(SessionRecord& record, const std::string& text) {
  record.*field = NumberIn<FieldType<field>>(text);
}
template <auto field>
std::string WriteNumber(const SessionRecord& record) {
  return std::to_string(record.*field);
}
template <auto field>
void ReadYFlag(SessionRecord& record, const std::string& text) {
  record.*field = YFlag(text);
}
// "Y" when the field holds exactly the true value of its format, else "N".
template <auto field, int trueValue>
std::string WriteYesNo(const SessionRecord& record) {
  return record.*field == trueValue ? "Y" : "N";
}

template <auto field>
inline constexpr LineCodec Text{ReadText<field>, WriteText<field>};
template <auto field>
inline constexpr LineCodec Number{ReadNumber<field>, WriteNumber<field>};
// A sysop toggle or other -1/0 flag kept as "Y" or "N".
template <auto field>
inline constexpr LineCodec YesNo{ReadYFlag<field>, WriteYesNo<field, -1>};

// A name: its control bytes become blanks as the line is read, before the name is split or
// trimmed, so that a name written back reads as the same name.
std::string NameText(std::string_view text);
template <auto field>
void ReadName(SessionRecord& record, const std::string& text) {
  record.*field = TrimBlanks(NameText(text));
}
template <auto field>
inline constexpr LineCodec Name{ReadName<field>, WriteText<field>};

// A line that is used only when it is not empty.
template <LineReader read>
void ReadWhenNotEmpty(SessionRecord& record, const std::string& text) {
  if (!text.empty()) read(record, text);
}

// Lines that several formats share.

// comPortText = the text, comPort = the number after its first three characters (COM2: gives 2).
void ReadPort(SessionRecord& record, const std::string& text);
// userRecordNumber = the number; isSysop 1 when it is 1, else 0.
void ReadUserRecordNumber(SessionRecord& record, const std::string& text);
// logonStamp = the text; logonTimeText = its first five characters, trimmed; logonMinute from it.
void ReadLogonStamp(SessionRecord& record, const std::string& text);
// errorCorrecting 1 when the text is "Y", else 0; written back as "Y" for 1.
inline constexpr LineCodec kErrorCorrectingYesNo{
    [](SessionRecord& record, const std::string& text) {
      record.errorCorrecting = text == "Y" ? 1 : 0;
    },
    WriteYesNo<&SessionRecord::errorCorrecting, 1>};

// Reading and writing a whole file.

enum class LineTrim { kBlanks, kNone };

// When the drop file at path is missing: "Error reading System File!!" on the local screen, a
// wait of 4 seconds, and a fault with 53 at the reader's checkpoint.
void RequireDropFile(std::string_view path, int16_t checkpoint);

// The drop file at path (required as above) as bytes. Only the first 64 KiB are read, far more
// than any drop file holds, so that a file of garbage cannot exhaust memory.
std::string ReadDropFileText(std::string_view path, int16_t checkpoint);

// The first lineCount lines of a drop file's contents, any line end accepted; lines the contents
// do not have are empty, and linesInFile (when given) receives how many they have.
std::vector<std::string> DropFileLines(std::string_view contents, size_t lineCount, LineTrim trim,
                                       size_t* linesInFile = nullptr);

void ApplyReadRules(std::span<const LineRule> rules, const std::vector<std::string>& lines,
                    SessionRecord& record);

// The first lineCount lines of the format, each ended by CR LF.
std::string WrittenLines(std::span<const LineRule> rules, size_t lineCount,
                         const SessionRecord& record);

// Replaces the drop file whole through a temporary file; a failure leaves the old file in place
// and faults with its DOS error number at the writer's checkpoint.
void ReplaceDropFile(std::string_view path, std::string_view contents, int16_t checkpoint);

}  // namespace dropfile
