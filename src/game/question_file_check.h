// The sysop's check of a question file, `tavoli --check`: the file read through the game's own
// QuestionFile and each text through the printer's own markup, so that the check agrees with
// what the door does. A problem is what the door cannot play (a file ending inside a
// question, which ends the session with a fault; a right answer's letter that no key
// matches); a warning is what the caller would see other than meant (UTF-8 text, a text
// that does not fit the screen, a colour code without its pair, a control character, a line
// cut at the limit, a file without questions).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct QuestionFileFinding {
  bool problem = false;   // else a warning
  size_t lineNumber = 0;  // 0: the file as a whole
  size_t questionNumber = 0;
  std::string field;  // "question", "answer A", ..., "" for the question as a whole
  std::string text;
};

struct QuestionFileCheck {
  bool readable = false;
  size_t questions = 0;                  // whole questions
  std::array<size_t, 4> rightLetters{};  // how often A, B, C and D are right
  std::vector<QuestionFileFinding> findings;

  size_t Count(bool problems) const;
};

QuestionFileCheck CheckQuestionFile(std::string_view path);

// One finding as the check prints it: "PATH:LINE: question N, FIELD: problem: TEXT".
std::string FindingText(std::string_view path, const QuestionFileFinding& finding);
