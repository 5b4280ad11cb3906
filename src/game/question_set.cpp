/*
 * Plays one question file from its first record until the file ends or the caller types Q.
 * PlayedQuestions hands out the lines in file order, and PlayQuestionSet takes eight for each
 * question: the text, four answers, the right letter and two messages. The score lives in the
 * session record, so it adds up over several sets.
 */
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
  // The reference points at line_, which the next call overwrites, so a line needed later must be
  // copied.
  const std::string& ReadLine() {
    if (!file_.NextLine(line_)) {
      // The place is noted first because Fault does not come back.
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
    // The end is accepted just here, between questions; inside a record ReadLine makes it a fault.
    if (questions.AtEnd()) {
      ClearScreen(0);
      return;
    }
    ClearScreen(0);
    std::string questionText = questions.ReadLine();
    DrawBox({.top = 8,
             .left = 4,
             .bottom = 10,
             .right = 73,
             .frameForeground = 7,
             .frameBackground = 1,
             .fillForeground = 15,
             .fillBackground = 1});
    PrintText(questionText,
              {.background = 1, .row = 9, .column = 32, .centre = true, .markup = true});
    for (int16_t k = 1; k <= 4; ++k) {
      PrintText(
          questions.ReadLine(),
          {.row = static_cast<int16_t>(11 + k), .column = 30, .newLine = true, .markup = true});
    }
    GetInput({.maxLength = 1,
              .timeoutSeconds = 165,
              .inputForeground = 7,
              .autoReturn = true,
              .prompt = "Choose `A`, ~B~, @C@, |D|, or (^Q^)uit: ",
              .promptRow = 17,
              .promptColumn = 25});
    ClearToStartOfLine(17, 78, 0);
    std::string answerKey = platform::UpperCase(Session().inputText);
    // Leaving with three lines unread does no harm, as the reader is dropped with the function.
    if (answerKey == "Q") {
      ClearScreen(0);
      return;
    }
    // Both messages are read although one is shown, so that the next turn starts on a new record.
    std::string correctLetter = questions.ReadLine();
    std::string rightMessage = questions.ReadLine();
    std::string wrongMessage = questions.ReadLine();
    // An empty answer or another key counts as wrong.
    if (answerKey == correctLetter) {
      PrintText(rightMessage, {.row = 17, .column = 28, .centre = true, .markup = true});
      platform::Pause(2);
      ++Session().totalScore;
    } else {
      PrintText(wrongMessage,
                {.foreground = 12, .row = 17, .column = 21, .centre = true, .markup = true});
      platform::Pause(2);
    }
  }
}
