#include "game/question_set.h"

#include <optional>
#include <string>
#include <vector>

#include "door/get_input.h"
#include "dropfile/session_record.h"
#include "platform/dos_files.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/run_time_fault.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"

namespace {

// The lines of a question file, read one at a time; reading past the end is a fault.
class QuestionFile {
 public:
  explicit QuestionFile(std::string_view fileName) {
    std::optional<std::string> contents = platform::ReadWholeFile(fileName);
    if (!contents) Fault(kFileNotFound, 0);
    lines_ = platform::SplitLines(*contents);
  }
  bool AtEnd() const { return next_ >= lines_.size(); }
  const std::string& ReadLine() {
    if (AtEnd()) Fault(kInputPastEnd, 0);
    return lines_[next_++];
  }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

}  // namespace

void PlayQuestionSet(std::string_view fileName) {
  QuestionFile questions(fileName);
  for (;;) {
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
    if (answerKey == "Q") {
      ClearScreen(0);
      return;
    }
    std::string correctLetter = questions.ReadLine();
    std::string rightMessage = questions.ReadLine();
    std::string wrongMessage = questions.ReadLine();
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
