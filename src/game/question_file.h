// A question file as the game reads it: eight-line question records, read line by line in
// bounded memory, each line cut at kMaxQuestionLineBytes. The game and `tavoli --check` both
// read through it, so that the check sees what the caller would be shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/line_reader.h"

inline constexpr size_t kQuestionRecordLines = 8;
// Far more than a line of the question screen takes, colour codes included.
inline constexpr size_t kMaxQuestionLineBytes = 1024;

class QuestionFile {
 public:
  explicit QuestionFile(std::string_view fileName);

  bool IsOpen() const { return lines_.IsOpen(); }
  bool AtEnd() { return lines_.AtEnd(); }
  // The next line, cut at the limit; false past the end of the file.
  bool NextLine(std::string& line) { return lines_.ReadLine(line); }
  // The line last read: its number in the file, its question (from 1) and its line within the
  // question (1 to 8), and whether it was cut.
  size_t LineNumber() const { return lines_.LineNumber(); }
  size_t QuestionNumber() const { return (LineNumber() - 1) / kQuestionRecordLines + 1; }
  size_t LineOfQuestion() const { return (LineNumber() - 1) % kQuestionRecordLines + 1; }
  bool LineCut() const { return lines_.LineCut(); }

  // The logs' words for a file that ended after the line last read, inside its question:
  // "QUEST1.DAT ends inside question 2, after its line 4 (line 12 of the file); a question
  // has 8 lines".
  std::string EndInsideQuestionText() const;
  // The note that a line was cut: "QUEST1.DAT line 9 is longer than 1024 bytes: ...".
  std::string LineCutText() const;

 private:
  std::string name_;
  platform::LineReader lines_;
};
