/*
 * Reads a question file to its end and gathers what the door could not play or the caller would
 * see wrongly. CheckQuestionFile passes each line to a Checker, which picks the rule for its place
 * in the eight-line record and appends findings to the shared QuestionFileCheck. Counts that need
 * the whole file, such as whole questions and a cut-off last one, follow after the loop.
 * FindingText then turns a finding into a printable line.
 */
#include "game/question_file_check.h"

#include <algorithm>
#include <cstdint>

#include "game/question_file.h"
#include "platform/cp437.h"
#include "platform/dos_text.h"
#include "platform/utf8_sequences.h"
#include "screen/print_text.h"

namespace {

constexpr std::string_view kCodeCharacters = "@^|{}~`";
constexpr size_t kLetterLine = 6;
constexpr size_t kQuotedBytes = 60;

struct LineRule {
  const char* field;
  // Counted after the colour codes are taken out. The answers run from column 30 to column 80,
  // which gives 80 - 30 + 1 = 51. The letter's width is not consulted, as Line hands that line to
  // Letter.
  size_t widest;  // visible characters that fit where the game shows the line
  const char* where;
};

// The question is centred inside the box (columns 5 to 72), the answers start at column 30,
// the messages are centred on the 80-column row.
constexpr LineRule kLineRules[kQuestionRecordLines] = {
    {"question", 67, "inside the question box"},
    {"answer A", 51, "from column 30 to the screen's edge"},
    {"answer B", 51, "from column 30 to the screen's edge"},
    {"answer C", 51, "from column 30 to the screen's edge"},
    {"answer D", 51, "from column 30 to the screen's edge"},
    {"right answer's letter", 1, ""},
    {"right message", 80, "on the screen's row"},
    {"wrong message", 80, "on the screen's row"},
};

// The bytes as the caller's screen shows them, in UTF-8 for the sysop's terminal, shortened.
std::string Quoted(std::string_view bytes) {
  // Cut before the conversion, while one byte is still one character, so no UTF-8 sequence is
  // split.
  std::string shown = platform::Cp437ToUtf8(bytes.substr(0, kQuotedBytes));
  return "\"" + shown + (bytes.size() > kQuotedBytes ? "...\"" : "\"");
}

// Line and EndInside set at_ to the current place; Add completes it and stores a copy. One line
// can thus yield several findings with the same place.
class Checker {
 public:
  explicit Checker(QuestionFileCheck& check) : check_(check) {}

  void Line(const QuestionFile& file, const std::string& line) {
    const size_t lineOfQuestion = file.LineOfQuestion();
    const LineRule& rule = kLineRules[lineOfQuestion - 1];
    at_ = {false, file.LineNumber(), file.QuestionNumber(), rule.field, ""};
    // The text is already cut here, so the checks below judge what the door would show, not the
    // rest of the line.
    if (file.LineCut()) {
      Warn("longer than " + std::to_string(kMaxQuestionLineBytes) +
           " bytes: the door shows only the first " + std::to_string(kMaxQuestionLineBytes));
    }
    // The letter is compared and not printed, so the display checks do not apply to it.
    if (lineOfQuestion == kLetterLine) return Letter(line);
    if (platform::HoldsUtf8Characters(line)) {
      Warn("UTF-8 text, which the caller sees as " + Quoted(line) +
           " (tavoli --check --to-cp437 converts it)");
    }
    // The cast matters where char is signed: byte 130, a code page 437 letter, would be -126 there
    // and pass for a control character. The first one found is reported, not each.
    auto control = std::find_if(line.begin(), line.end(),
                                [](char c) { return static_cast<uint8_t>(c) < 32 || c == 127; });
    if (control != line.end()) {
      Warn("the control character " + std::to_string(static_cast<uint8_t>(*control)) +
           " is sent to the caller's terminal as it is");
    }
    Markup(line, rule);
  }

  void EndInside(const QuestionFile& file, bool lastLineEmpty) {
    at_ = {true, file.LineNumber(), file.QuestionNumber(), "", ""};
    std::string text = "the file ends after line " + std::to_string(file.LineOfQuestion()) +
                       " of this question; a question has " + std::to_string(kQuestionRecordLines) +
                       " lines, and the door ends the session with a fault here";
    if (file.LineOfQuestion() == 1 && lastLineEmpty) {
      text += " (an empty line after the last question starts another)";
    }
    Add(true, text);
  }

 private:
  void Add(bool problem, std::string text) {
    at_.problem = problem;
    at_.text = std::move(text);
    check_.findings.push_back(at_);
  }
  void Warn(std::string text) { Add(false, std::move(text)); }

  // As strict as PlayQuestionSet, which compares the upper-cased key with the whole line: "a" or
  // "A " could not match. A "C" raises rightLetters[2].
  void Letter(const std::string& line) {
    if (line.size() == 1 && line[0] >= 'A' && line[0] <= 'D') {
      ++check_.rightLetters[static_cast<size_t>(line[0] - 'A')];
      return;
    }
    Add(true, Quoted(line) + " is no key: only A, B, C or D, upper case and alone on the line, " +
                  "matches an answer, so every answer counts as wrong");
  }

  void Markup(const std::string& line, const LineRule& rule) {
    const std::string visible = ApplyMarkup(line, 15, 0, 0).second;
    if (platform::TrimBlanks(visible).empty()) Warn("shows nothing");
    // A paired code is gone from the visible text, so a code character still found there had no
    // partner.
    size_t lone = visible.find_first_of(kCodeCharacters);
    if (lone != std::string::npos) {
      const std::string code(1, visible[lone]);
      Warn("a \"" + code + "\" without a second \"" + code +
           "\" to close its colour is shown as it is");
    }
    if (visible.size() > rule.widest) {
      Warn(std::to_string(visible.size()) + " visible characters: " + std::to_string(rule.widest) +
           " fit " + rule.where);
    }
  }

  QuestionFileCheck& check_;
  QuestionFileFinding at_;
};

}  // namespace

size_t QuestionFileCheck::Count(bool problems) const {
  return static_cast<size_t>(std::count_if(
      findings.begin(), findings.end(),
      [problems](const QuestionFileFinding& finding) { return finding.problem == problems; }));
}

QuestionFileCheck CheckQuestionFile(std::string_view path) {
  QuestionFileCheck check;
  QuestionFile file(path);
  check.readable = file.IsOpen();
  // An unreadable file is a problem and ends the check, so it is not also reported as empty.
  if (!check.readable) {
    check.findings.push_back({true, 0, 0, "", "cannot be read"});
    return check;
  }
  Checker checker(check);
  bool lastLineEmpty = false;
  // The step runs after the body and before the next read, so when that read fails lastLineEmpty
  // still describes the last real line.
  for (std::string line; file.NextLine(line); lastLineEmpty = line.empty()) {
    checker.Line(file, line);
  }
  check.questions = file.LineNumber() / kQuestionRecordLines;
  if (file.LineNumber() % kQuestionRecordLines != 0) checker.EndInside(file, lastLineEmpty);
  // Zero lines leave no remainder, so EndInside, which needs a line already read, is not called.
  // This is a warning and does not fail the check.
  if (file.LineNumber() == 0) {
    check.findings.push_back(
        {false, 0, 0, "", "holds no questions: the set goes back to the menu at once"});
  }
  return check;
}

std::string FindingText(std::string_view path, const QuestionFileFinding& finding) {
  std::string text(path);
  if (finding.lineNumber != 0) text += ":" + std::to_string(finding.lineNumber);
  text += ": ";
  if (finding.questionNumber != 0) {
    text += "question " + std::to_string(finding.questionNumber);
    text += finding.field.empty() ? ": " : ", " + finding.field + ": ";
  }
  return text + (finding.problem ? "problem: " : "warning: ") + finding.text;
}
