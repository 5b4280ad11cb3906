#include "door/show_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/door_fixture.h"
#include "support/scratch_directory.h"

namespace {

class ShowFileTest : public DoorFixture {
 protected:
  static std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }
  static int Count(const std::string& haystack, const std::string& needle) {
    int count = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
      ++count;
    }
    return count;
  }
  ScratchDirectory directory;
};

TEST_F(ShowFileTest, PlainFilesArePagedEvery21Lines) {
  struct Case {
    const char* name;
    int lines;
    std::string keys;
    int prompts;
    bool lastLineShown;
  };
  for (const Case& c :
       {Case{"45 lines", 45, "xx", 2, true}, Case{"exactly 21 lines", 21, "x", 1, true},
        Case{"E stops the file", 45, "e", 1, false}, Case{"an empty file", 0, "", 0, true}}) {
    SCOPED_TRACE(c.name);
    caller.ClearSent();
    directory.Write("PAGE.DAT", Lines(c.lines));
    caller.Type(c.keys);
    ShowFile("PAGE.DAT", 0);
    EXPECT_EQ(Count(caller.Sent(), "to Exit"), c.prompts);
    bool stopped = c.keys == "e";
    EXPECT_EQ(Count(caller.Sent(), "\x1b[2J"), stopped ? 0 : c.prompts)
        << "a clear after each page";
    if (c.lines > 0) {
      std::string last = "line " + std::to_string(c.lines) + std::string(1, '\0') + "\r\n";
      EXPECT_EQ(caller.Sent().find(last) != std::string::npos, c.lastLineShown);
    }
    EXPECT_EQ(caller.UnreadInput(), "");
  }
}

TEST_F(ShowFileTest, ACursorMoveWithoutACountMakesOneBlock) {
  directory.Write("BLOCK.DAT",
                  "one\r\n\x1b[s"
                  "two\r\n");
  directory.Write("COUNT.DAT", "one\r\n\x1b[2Ctwo\r\n");
  ShowFile("BLOCK.DAT", 0);
  EXPECT_NE(caller.Sent().find(std::string("one\x1b[stwo") + '\0'), std::string::npos);
  EXPECT_EQ(caller.Sent().find("\r\n"), std::string::npos);
  EXPECT_EQ(Session().cursorRow, 2);
  caller.ClearSent();
  ShowFile("COUNT.DAT", 0);
  EXPECT_NE(caller.Sent().find(std::string("one") + '\0' + "\r\n"), std::string::npos);
}

TEST_F(ShowFileTest, NamesAreTrimmedAndFoundWithoutRegardToCase) {
  directory.Write("menu.dat", "hello\r\n");
  ShowFile(" MENU.DAT ", 0);
  EXPECT_NE(caller.Sent().find("hello"), std::string::npos);
  EXPECT_EQ(LocalRow(1), "hello");
}

TEST_F(ShowFileTest, AMissingFileIsReportedAndThePauseAtEndSkipped) {
  ShowFile("NOPE.DAT", 1);
  EXPECT_NE(caller.Sent().find("File not found!\x1b[0m\a"), std::string::npos);
  EXPECT_EQ(caller.Sent().find("Press"), std::string::npos);
}

TEST_F(ShowFileTest, AFileThatCannotBeOpenedIsReportedAndKeptForTheLog) {
  std::filesystem::create_directory(directory.Path() / "HELP.DAT");
  ShowFile("HELP.DAT", 0);
  EXPECT_NE(caller.Sent().find("File not found!"), std::string::npos);
  EXPECT_EQ(Session().lastErrorNumber, 75);
  EXPECT_EQ(Session().lastErrorCheckpoint, 4);
  ShowFile("NONE.DAT", 0);
  EXPECT_EQ(Session().lastErrorNumber, 75) << "a missing file is no fault to log";
}

TEST_F(ShowFileTest, PauseAtEndWaitsForEnter) {
  directory.Write("EMPTY.DAT", "");
  caller.Type("abc\r");
  ShowFile("EMPTY.DAT", 1);
  EXPECT_NE(caller.Sent().find("\x1b[23;26f"), std::string::npos);
  EXPECT_EQ(caller.UnreadInput(), "");
}

TEST_F(ShowFileTest, PlainTerminalsGetPromptsPaddedWithBlanks) {
  Session().ansiDetected = 0;
  caller.Type("\r");
  PressEnter();
  EXPECT_NE(caller.Sent().find(std::string(27, ' ') + " Press (ENTER) to Continue "),
            std::string::npos);
  caller.ClearSent();
  caller.Type("x");
  PressEnterOrExit();
  EXPECT_NE(
      caller.Sent().find(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit\r\n"),
      std::string::npos);
}

TEST_F(ShowFileTest, InLocalModeNothingIsSentButTheLocalScreenShowsTheFile) {
  Session().localMode = 1;
  directory.Write("OPEN.DAT", "welcome\r\n");
  ShowFile("OPEN.DAT", 0);
  EXPECT_EQ(caller.Sent(), "");
  EXPECT_EQ(LocalRow(1), "welcome");
}

}  // namespace
