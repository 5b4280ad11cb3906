/*
 * Tests the checker of question files by writing small files to a scratch directory and comparing
 * the findings, as text, with the expected ones. The cases start from one question that gives no
 * findings and mostly change a single line of it, so what is reported comes from that change. A
 * second test covers the counts of questions and right letters, and a file that is missing.
 */
#include "game/question_file_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/question_file.h"
#include "support/scratch_directory.h"

namespace {

// The eight lines in file order: the question, answers A to D, the right answer's letter, the
// right message and the wrong message. Marks such as ` and ~ come in pairs around coloured text
// and take no column. This question must stay free of findings, since the other cases build on it.
const std::vector<std::string> kQuestion = {"What is the capital of Tavolia?",
                                            "`A`) Quorvath",
                                            "~B~) Velkor",
                                            "@C@) Ashmere",
                                            "|D|) Dunmarrow",
                                            "A",
                                            "{Right!{",
                                            "No, }A) Quorvath}."};

std::string File(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

// The question with line (1 to 8) replaced.
std::string With(size_t line, const std::string& text) {
  // Changes a copy, so kQuestion stays whole for the next case. The line counts from 1 to match
  // the numbers in the findings; 0 would wrap round to an index far outside the vector.
  std::vector<std::string> lines = kQuestion;
  lines[line - 1] = text;
  return File(lines);
}

// Returns the findings as text in the order the check reports them. The texts are built while the
// scratch directory still exists, and they begin with the file name passed to FindingText.
std::vector<std::string> Findings(const std::string& contents) {
  ScratchDirectory directory;
  directory.Write("QUEST.DAT", contents);
  QuestionFileCheck check = CheckQuestionFile("QUEST.DAT");
  std::vector<std::string> texts;
  for (const QuestionFileFinding& finding : check.findings) {
    texts.push_back(FindingText("QUEST.DAT", finding));
  }
  return texts;
}

TEST(QuestionFileCheckTest, ReportsEachFindingWithItsLineQuestionAndField) {
  struct Case {
    const char* name;
    std::string contents;
    std::vector<std::string> findings;
  };
  const std::string letter = "QUEST.DAT:6: question 1, right answer's letter: problem: ";
  const std::string keyText =
      " is no key: only A, B, C or D, upper case and alone on the line, matches an answer, so "
      "every answer counts as wrong";
  // Widths count visible characters, not bytes. A Q between two marks and 66 more letters make 69
  // bytes but 67 columns, which just fit. For answer B, the visible "B) " and 49 letters make 52,
  // one more than the 51 columns from 30 to 80. The line of 1025 bytes gives two findings, as the
  // 1024 characters left after the cut are still wider than the row.
  for (const Case& c : {
           Case{"a whole question", File(kQuestion), {}},
           Case{"LF line ends", File(kQuestion, "\n"), {}},
           Case{"a code page 437 letter", With(1, "Caf\x82?"), {}},
           Case{"67 columns fit the box", With(1, "`Q`" + std::string(66, 'q')), {}},
           Case{"nested spans", With(7, "{Right, @Quorvath@!{"), {}},
           Case{"a lower-case letter", With(6, "a"), {letter + "\"a\"" + keyText}},
           Case{"a letter with a blank", With(6, "A "), {letter + "\"A \"" + keyText}},
           Case{"Q for a letter", With(6, "Q"), {letter + "\"Q\"" + keyText}},
           Case{"68 columns do not",
                With(1, std::string(68, 'q')),
                {"QUEST.DAT:1: question 1, question: warning: 68 visible characters: 67 fit "
                 "inside the question box"}},
           Case{"an answer past the screen's edge",
                With(3, "~B~) " + std::string(49, 'b')),
                {"QUEST.DAT:3: question 1, answer B: warning: 52 visible characters: 51 fit "
                 "from column 30 to the screen's edge"}},
           Case{"a colour left open",
                With(8, "No, }A) Quorvath."),
                {"QUEST.DAT:8: question 1, wrong message: warning: a \"}\" without a second "
                 "\"}\" to close its colour is shown as it is"}},
           Case{"an empty answer",
                With(5, "||"),
                {"QUEST.DAT:5: question 1, answer D: warning: shows nothing"}},
           Case{"a control character",
                With(2, "`A`) \x1b[2JQuorvath"),
                {"QUEST.DAT:2: question 1, answer A: warning: the control character 27 is sent "
                 "to the caller's terminal as it is"}},
           Case{"UTF-8",
                With(4, "@C@) Ashm\xc3\xa9re"),
                {"QUEST.DAT:4: question 1, answer C: warning: UTF-8 text, which the caller "
                 "sees as \"@C@) Ashm├⌐re\" (tavoli --check --to-cp437 converts it)"}},
           Case{"a line over the limit",
                With(7, std::string(kMaxQuestionLineBytes + 1, 'r')),
                {"QUEST.DAT:7: question 1, right message: warning: longer than 1024 bytes: the "
                 "door shows only the first 1024",
                 "QUEST.DAT:7: question 1, right message: warning: 1024 visible characters: 80 "
                 "fit on the screen's row"}},
           Case{"a question cut short",
                File(kQuestion) + File({kQuestion[0], kQuestion[1]}),
                {"QUEST.DAT:10: question 2: problem: the file ends after line 2 of this "
                 "question; a question has 8 lines, and the door ends the session with a fault "
                 "here"}},
           Case{"an empty line after the last question",
                File(kQuestion) + "\r\n",
                {"QUEST.DAT:9: question 2, question: warning: shows nothing",
                 "QUEST.DAT:9: question 2: problem: the file ends after line 1 of this "
                 "question; a question has 8 lines, and the door ends the session with a fault "
                 "here (an empty line after the last question starts another)"}},
           Case{"an empty file",
                "",
                {"QUEST.DAT: warning: holds no questions: the set goes back to the menu at "
                 "once"}},
       }) {
    // The vectors must match in number and order, so an extra finding fails the case too.
    EXPECT_EQ(Findings(c.contents), c.findings) << c.name;
  }
}

TEST(QuestionFileCheckTest, CountsQuestionsAndRightLetters) {
  ScratchDirectory directory;
  // Three questions with the right letters A, C and C, which gives the counts 1, 0, 2, 0 below.
  directory.Write("QUEST.DAT", File(kQuestion) + With(6, "C") + With(6, "C"));
  // The file was written as QUEST.DAT, so this also shows that the name is matched without regard
  // to case.
  QuestionFileCheck check = CheckQuestionFile("quest.dat");
  EXPECT_TRUE(check.readable);
  EXPECT_EQ(check.questions, 3u);
  EXPECT_EQ(check.rightLetters, (std::array<size_t, 4>{1, 0, 2, 0}));
  EXPECT_EQ(check.Count(true), 0u);

  QuestionFileCheck missing = CheckQuestionFile("MISSING.DAT");
  EXPECT_FALSE(missing.readable);
  // Stops the test here if the count is wrong, because the next line reads the first element.
  ASSERT_EQ(missing.findings.size(), 1u);
  EXPECT_EQ(FindingText("MISSING.DAT", missing.findings[0]),
            "MISSING.DAT: problem: cannot be read");
}

}  // namespace
