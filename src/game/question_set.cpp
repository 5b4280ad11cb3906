#include "game/question_set.h"

#include <string>

#include "door/get_input.h"
#include "door/session_log.h"
#include "dropfile/session_record.h"
#include "game/question_file.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/run_time_fault.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"

namespace {

// The question file as the set plays it: a missing file and a read past the end (the file
// ends inside a question) are faults, the second naming the question in the logs; the first
// line cut at the limit is noted in the session log.
class PlayedQuestions {
 public:
  explicit PlayedQuestions(std::string_view fileName) : file_(fileName) {
    if (!file_.IsOpen()) Fault(kFileNotFound, 0);
  }
  bool AtEnd() { return file_.AtEnd(); }
  const std::string& ReadLine() {
    if (!file_.NextLine(line_)) {
      NoteFaultPlace(file_.EndInsideQuestionText());
      Fault(kInputPastEnd, 0);
    }
    if (file_.LineCut() && !cutNoted_) {
      cutNoted_ = true;
      LogEvent("warning", file_.LineCutText());
    }
    return line_;
  }

 private:
  QuestionFile file_;
  std::string line_;
  bool cutNoted_ = false;
};

}  // namespace

void PlayQuestionSet(std::string_view fileName) {
  PlayedQuestions questions(fileName);
  for (;;) {
    if (questions.AtEnd()) {
      ClearScreen(0);
      return;
    }
    ClearScreen(0);
    std::string questionText = questions.ReadLine();
    DrawBox(8, 4, 10, 73, 1, 7, 1, 15, 1, 32, -1, "", 0, 0);
    PrintText(questionText, 15, 1, 0, 0, 9, 32, 0, 1, 0, 1);
    for (int16_t k = 1; k <= 4; ++k) {
      PrintText(questions.ReadLine(), 15, 0, 0, 0, static_cast<int16_t>(11 + k), 30, 1, 0, 0, 1);
    }
    GetInput(1, 165, 7, 0, 1, "Choose `A`, ~B~, @C@, |D|, or (^Q^)uit: ", 15, 0, 17, 25, 0);
    ClearToStartOfLine(17, 78, 0);
    std::string answerKey = platform::UpperCase(Session().inputText);
    if (answerKey == "Q") {
      ClearScreen(0);
      return;
    }
    std::string correctLetter = questions.ReadLine();
    std::string rightMessage = questions.ReadLine();
    std::string wrongMessage = questions.ReadLine();
    if (answerKey == correctLetter) {
      PrintText(rightMessage, 15, 0, 0, 0, 17, 28, 0, 1, 0, 1);
      platform::Pause(2);
      ++Session().totalScore;
    } else {
      PrintText(wrongMessage, 12, 0, 0, 0, 17, 21, 0, 1, 0, 1);
      platform::Pause(2);
    }
  }
}
