// The bounded line reader under the question files, fed any bytes through any buffer size and
// line limit (the input's first two bytes pick them): its lines must be SplitLines' lines cut
// at the limit, flagged exactly when cut, numbered from 1. Then the sysop's check reads the
// same bytes as a question file: it must count the whole questions and find a problem exactly
// when the file ends inside a question or a right answer's letter is no key.
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/question_file.h"
#include "game/question_file_check.h"
#include "platform/dos_files.h"
#include "platform/line_reader.h"
#include "text_drop_file_fuzzing.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckLines(const std::string& path, std::string_view text, size_t limit, size_t buffer) {
  const std::vector<std::string_view> expected = platform::SplitLineViews(text);
  platform::LineReader reader(path, limit, buffer);
  Require(reader.IsOpen());
  size_t count = 0;
  for (std::string line; reader.ReadLine(line); ++count) {
    Require(count < expected.size());
    Require(reader.LineNumber() == count + 1);
    Require(line == expected[count].substr(0, limit));
    Require(reader.LineCut() == (expected[count].size() > limit));
  }
  Require(count == expected.size());
  Require(reader.AtEnd());
}

void CheckQuestions(const std::string& path, std::string_view text) {
  const std::vector<std::string_view> lines = platform::SplitLineViews(text);
  QuestionFileCheck check = CheckQuestionFile(path);
  Require(check.readable);
  Require(check.questions == lines.size() / kQuestionRecordLines);
  bool problem = lines.size() % kQuestionRecordLines != 0;
  for (size_t letter = 5; letter < lines.size(); letter += kQuestionRecordLines) {
    const std::string_view line = lines[letter].substr(0, kMaxQuestionLineBytes);
    problem = problem || !(line.size() == 1 && line[0] >= 'A' && line[0] <= 'D');
  }
  Require((check.Count(true) != 0) == problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const std::string path = fuzzing::Directory() + "/QUEST.DAT";
  const size_t buffer = data[0] % 64 + 1;
  const size_t limit = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  CheckLines(path, text, limit, buffer);
  CheckQuestions(path, text);
  return 0;
}
