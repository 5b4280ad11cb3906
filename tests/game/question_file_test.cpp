#include "game/question_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_directory.h"

namespace {

TEST(QuestionFileTest, NumbersEachLineByQuestionAndNamesWhereTheFileEnded) {
  ScratchDirectory directory;
  std::string text;
  for (int line = 1; line <= 12; ++line) text += "line " + std::to_string(line) + "\n";
  directory.Write("QUEST1.DAT", text);
  QuestionFile file("quest1.dat");
  ASSERT_TRUE(file.IsOpen());
  std::string line;
  for (size_t expected = 1; expected <= 12; ++expected) {
    ASSERT_TRUE(file.NextLine(line));
    EXPECT_EQ(line, "line " + std::to_string(expected));
    EXPECT_EQ(file.QuestionNumber(), expected <= 8 ? 1u : 2u);
    EXPECT_EQ(file.LineOfQuestion(), (expected - 1) % 8 + 1);
  }
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(file.NextLine(line));
  EXPECT_EQ(file.EndInsideQuestionText(),
            "quest1.dat ends inside question 2, after its line 4 (line 12 of the file); a "
            "question has 8 lines");
}

TEST(QuestionFileTest, CutsALineAtTheLimit) {
  ScratchDirectory directory;
  directory.Write("QUEST1.DAT", "short\r\n" + std::string(kMaxQuestionLineBytes + 1, 'q') + "\r\n");
  QuestionFile file("QUEST1.DAT");
  std::string line;
  ASSERT_TRUE(file.NextLine(line));
  EXPECT_FALSE(file.LineCut());
  ASSERT_TRUE(file.NextLine(line));
  EXPECT_TRUE(file.LineCut());
  EXPECT_EQ(line, std::string(kMaxQuestionLineBytes, 'q'));
  EXPECT_EQ(file.LineCutText(),
            "QUEST1.DAT line 2 is longer than 1024 bytes: it and any other such line are shown "
            "cut at 1024");
}

}  // namespace
