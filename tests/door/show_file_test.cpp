/*
 * Tests ShowFile and its prompts by writing small screen files into a scratch directory and
 * comparing what the fake caller received with what the local screen shows. Two ways of sending
 * are told apart: plain files go out in pages with a prompt between them, while a file with a
 * certain kind of ANSI sequence goes out as one block. Keys for the prompts must be queued with
 * Type before the call, since ShowFile reads them while it runs.
 */
#include "door/show_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial_port.h"
#include "platform/text_screen.h"
#include "support/door_fixture.h"
#include "support/fake_connection.h"
#include "support/scratch_directory.h"

namespace {

class ShowFileTest : public DoorFixture {
 protected:
  static std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }
  // Counts matches that overlap too, as the search goes on one byte after the last hit.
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
      // A NUL goes out between a line's text and its CR LF. It is built with a count because the
      // literal "\0" would add nothing to the string.
      std::string last = "line " + std::to_string(c.lines) + std::string(1, '\0') + "\r\n";
      EXPECT_EQ(caller.Sent().find(last) != std::string::npos, c.lastLineShown);
    }
    // Nothing left over proves that each prompt took one key and no other key was read.
    EXPECT_EQ(caller.UnreadInput(), "");
  }
}

// Every send, one string each.
class SendsCaller : public FakeConnection {
 public:
  // Notes the boundaries of the sends, which Sent() can't show, and still passes the text on so
  // that the base class works as usual.
  bool Send(std::string_view text) override {
    sends.emplace_back(text);
    return FakeConnection::Send(text);
  }
  std::vector<std::string> sends;
};

TEST_F(ShowFileTest, APageGoesOutInOneSendWithTheClearingBeforeItAndThePromptAfterIt) {
  SendsCaller paged;
  platform::SetConnection(&paged);
  directory.Write("PAGE.DAT", Lines(45));
  paged.Type("xx");
  ShowFile("PAGE.DAT", 0);
  auto sendWith = [&](const std::string& text) {
    for (const std::string& send : paged.sends) {
      if (send.find(text) != std::string::npos) return send;
    }
    return std::string();
  };
  std::string first = sendWith("line 1" + std::string(1, '\0'));
  EXPECT_NE(first.find("line 21"), std::string::npos);
  EXPECT_NE(first.find("to Exit"), std::string::npos);
  std::string second = sendWith("line 22");
  // A clearing that was not found gives npos, the largest value, and so fails this comparison too.
  EXPECT_LT(second.find("\x1b[2J"), second.find("line 22"));
  EXPECT_LT(second.find("line 42"), second.find("to Exit"));
  std::string last = sendWith("line 43");
  EXPECT_NE(last.find("line 45"), std::string::npos);
  EXPECT_EQ(last.find("to Exit"), std::string::npos);
  EXPECT_EQ(paged.UnreadInput(), "");
  // The platform holds a pointer to paged, which dies with this test, so the fixture's caller is
  // put back first.
  platform::SetConnection(&caller);
}

TEST_F(ShowFileTest, ABlockSentInPiecesReachesTheLocalScreenWhole) {
  // A cursor position that straddles the two pieces the block is sent in (the first is sent
  // once its lines make 64 KiB); the last piece ends in the NUL that the caller gets and the
  // local screen does not.
  const std::string lines[] = {"\x1b[s" + std::string(40000, 'a'),
                               std::string(25530, 'a') + "\x1b[5;", "10HX"};
  // The first two lines make 40003 + 25534 = 65537 bytes, just past 65536, so the first piece ends
  // within the sequence ESC [ 5 ; 10 H. Had the local screen forgotten the half it had seen, it
  // would print "10H" as text.
  directory.Write("BLOCK.DAT", lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
  const std::string block = lines[0] + lines[1] + lines[2];
  ShowFile("BLOCK.DAT", 0);
  EXPECT_EQ(caller.Sent().find(block + '\0'), caller.Sent().size() - block.size() - 1);
  EXPECT_EQ(platform::Screen().At(5, 10).character, 'X');
  // This "a" was there before the cursor move; the X overwrote only the cell to its left.
  EXPECT_EQ(platform::Screen().At(5, 11).character, 'a');
  EXPECT_EQ(platform::Screen().CursorRow(), 5);
  EXPECT_EQ(platform::Screen().CursorColumn(), 11);
}

TEST_F(ShowFileTest, ACursorMoveWithoutACountMakesOneBlock) {
  directory.Write("BLOCK.DAT",
                  "one\r\n\x1b[s"
                  "two\r\n");
  directory.Write("COUNT.DAT", "one\r\n\x1b[2Ctwo\r\n");
  ShowFile("BLOCK.DAT", 0);
  // ESC [ s carries no number, so the lines are joined without CR LF and a single NUL closes the
  // block. ESC [ 2 C has one, and its file stays paged.
  EXPECT_NE(caller.Sent().find(std::string("one\x1b[stwo") + '\0'), std::string::npos);
  EXPECT_EQ(caller.Sent().find("\r\n"), std::string::npos);
  EXPECT_EQ(Session().cursorRow, 2);
  caller.ClearSent();
  ShowFile("COUNT.DAT", 0);
  EXPECT_NE(caller.Sent().find(std::string("one") + '\0' + "\r\n"), std::string::npos);
}

// A line longer than the limit goes out cut at it, in a paged file and in a block alike, and
// the session log notes the first such line of the file once.
TEST_F(ShowFileTest, LinesLongerThanTheLimitAreSentCutAndNotedOnce) {
  const std::string first(3 * kMaxScreenLineBytes, 'w');
  const std::string second(kMaxScreenLineBytes + 1, 'v');
  // The first line alone decides the way of sending: "plain" gives pages, ESC [ s a block.
  for (const std::string& start : {std::string("plain"), std::string("\x1b[s")}) {
    SCOPED_TRACE(start == "plain" ? "paged" : "block");
    caller.ClearSent();
    // The log is removed so that the count of warnings starts at zero in the second round.
    std::filesystem::remove(directory.Path() / "TAVOLI.LOG");
    directory.Write("WIDE.DAT", start + "\r\n" + first + "\r\n" + second + "\r\nend\r\n");
    ShowFile("WIDE.DAT", 0);
    const std::string& sent = caller.Sent();
    // Uncut, the two wide lines would make more than four times the limit; cut, they make twice
    // the limit, and 1000 bytes are left for the rest.
    EXPECT_LT(sent.size(), 2 * kMaxScreenLineBytes + 1000);
    // In a page the cut line is followed by its NUL, in a block directly by the first byte of the
    // next line.
    EXPECT_NE(sent.find(first.substr(0, kMaxScreenLineBytes) + (start == "plain" ? '\0' : 'v')),
              std::string::npos);
    EXPECT_NE(sent.find('v' + second.substr(0, kMaxScreenLineBytes - 1) +
                        (start == "plain" ? '\0' : 'e')),
              std::string::npos);
    const std::string log = directory.Read("TAVOLI.LOG");
    EXPECT_EQ(Count(log, " warning: "), 1) << log;
    EXPECT_NE(log.find("the screen file WIDE.DAT line 2 is longer than 65536 bytes"),
              std::string::npos)
        << log;
  }
}

TEST_F(ShowFileTest, NamesAreTrimmedAndFoundWithoutRegardToCase) {
  directory.Write("menu.dat", "hello\r\n");
  ShowFile(" MENU.DAT ", 0);
  EXPECT_NE(caller.Sent().find("hello"), std::string::npos);
  EXPECT_EQ(LocalRow(1), "hello");
}

TEST_F(ShowFileTest, AMissingFileIsReportedAndThePauseAtEndSkipped) {
  // The 1 asks for a pause at the end. No key is queued, so the test also relies on the pause
  // being skipped.
  ShowFile("NOPE.DAT", 1);
  EXPECT_NE(caller.Sent().find("File not found!\x1b[0m\a"), std::string::npos);
  EXPECT_EQ(caller.Sent().find("Press"), std::string::npos);
}

TEST_F(ShowFileTest, AFileThatCannotBeOpenedIsReportedAndKeptForTheLog) {
  // A directory of that name exists but can't be opened as a file. The caller reads the same
  // message as for a missing file; only the session record tells the two apart.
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
  // The letters are read and dropped, and Enter alone ends the pause.
  caller.Type("abc\r");
  ShowFile("EMPTY.DAT", 1);
  EXPECT_NE(caller.Sent().find("\x1b[23;26f"), std::string::npos);
  EXPECT_EQ(caller.UnreadInput(), "");
}

TEST_F(ShowFileTest, PlainTerminalsGetPromptsPaddedWithBlanks) {
  // Without ANSI the prompt can't be placed by a cursor sequence, so blanks in front move it to
  // its column.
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
