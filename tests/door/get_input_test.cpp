/*
 * Drives GetInput with keys queued beforehand on a fake caller's line or the local keyboard, then
 * reads the outcome from the shared session record, the bytes sent to the caller and the rows of
 * the local screen. Two styles of prompt appear: a one-key prompt that returns by itself, and a
 * line prompt ended by a carriage return. The waiting tests run on the fixture's fake clock, so
 * idle minutes are measured in seconds since midnight.
 */
#include "door/get_input.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/run_time_fault.h"
#include "support/door_fixture.h"
#include "support/scratch_directory.h"

namespace {

class GetInputTest : public DoorFixture {};

TEST_F(GetInputTest, HotKeyLimitReturnsTheFirstKeyFromEitherSide) {
  struct Case {
    const char* name;
    std::string remote;
    std::string local;
  };
  // The third literal is split because a hex escape takes as many hex digits as follow it: written
  // together, \x1b and d would be read as one escape.
  for (const Case& c : {Case{"remote key", "b", ""}, Case{"local key", "", "c"},
                        Case{"control keys first are ignored",
                             "\x01\x1b"
                             "d",
                             ""}}) {
    SCOPED_TRACE(c.name);
    caller.ClearSent();
    caller.Type(c.remote);
    if (!c.local.empty()) keyboard.Press(c.local);
    Session().cursorRow = 5;
    GetInput({.maxLength = 1, .timeoutSeconds = 160, .autoReturn = true, .promptForeground = 7});
    EXPECT_EQ(Session().inputText,
              c.remote.empty() ? c.local : c.remote.substr(c.remote.size() - 1));
    EXPECT_EQ(caller.Sent().find_first_of("bcd"), std::string::npos) << "no echo";
    EXPECT_EQ(Session().cursorRow, 6) << "ends with a new line";
  }
}

TEST_F(GetInputTest, TheCharacterBeyondTheLimitRingsTheBellAndIsDropped) {
  // There is one x more than the limit: the first 80 are stored, the 81st only rings the bell, and
  // the carriage return still ends the line.
  caller.Type(std::string(81, 'x') + "\r");
  GetInput({.maxLength = 80, .inputForeground = 0, .promptForeground = 11});
  EXPECT_EQ(Session().inputText, std::string(80, 'x'));
  EXPECT_NE(caller.Sent().find('\a'), std::string::npos);
}

TEST_F(GetInputTest, BackspaceErasesOnBothScreensAndOnEmptyInputDoesNothing) {
  Session().cursorRow = 3;
  Session().cursorColumn = 1;
  // The first backspace meets empty input; then a and b are typed, b is erased and c takes its
  // place, leaving "ac".
  caller.Type("\bab\bc\r");
  GetInput({.inputForeground = 10, .promptForeground = 11, .echo = true});
  EXPECT_EQ(Session().inputText, "ac");
  EXPECT_EQ(LocalRow(3), "ac");
  EXPECT_NE(caller.Sent().find("\b \b"), std::string::npos);
}

TEST_F(GetInputTest, WrapsTheLastWordAndJoinsTheLinesBackWhole) {
  Session().cursorRow = 3;
  Session().cursorColumn = 1;
  std::string typed;
  while (typed.size() < 90) typed += "word ";
  // Eighteen words of five characters make 90. Fifteen fill columns 1 to 75 of row 3, the last
  // being a blank; the sixteenth would reach column 79 and is carried to row 4 with the two after
  // it. The stored text gets no line break.
  caller.Type(typed + "\r");
  GetInput({.inputForeground = 10, .promptForeground = 11, .echo = true});
  EXPECT_EQ(Session().inputText, typed);
  EXPECT_EQ(LocalRow(3), typed.substr(0, 74)) << "the row ends after the last whole word";
  EXPECT_EQ(LocalRow(4), typed.substr(75, typed.size() - 76));
}

TEST_F(GetInputTest, BackspaceAtTheStartOfAContinuationRowGoesBackAndUnwraps) {
  Session().cursorRow = 3;
  Session().cursorColumn = 1;
  std::string first = std::string(70, 'a') + " " + std::string(8, 'b');  // wraps at column 80
  caller.Type(first);
  caller.Type(std::string(8, '\b'));  // the carried word is gone: back at the row's end
  caller.Type("\b");                  // and the blank that ended the first row
  caller.Type("z\r");
  GetInput({.inputForeground = 10, .promptForeground = 11, .echo = true});
  EXPECT_EQ(Session().inputText, std::string(70, 'a') + "z");
  EXPECT_EQ(LocalRow(4), "");
}

TEST_F(GetInputTest, TimeOutGivesMinusOneWithoutANewLineWhateverIsTyped) {
  Session().cursorRow = 4;
  // Ignored control characters must neither answer the prompt nor keep it from timing out.
  caller.Type(std::string(500, '\x01'));
  GetInput({.maxLength = 1, .timeoutSeconds = 160, .autoReturn = true, .promptForeground = 7});
  EXPECT_EQ(Session().inputText, "-1");
  EXPECT_EQ(Session().cursorRow, 4);
  EXPECT_GE(platform::SecondsSinceMidnight() - 12 * 3600, 160);
  EXPECT_LE(platform::SecondsSinceMidnight() - 12 * 3600, 162);
}

TEST_F(GetInputTest, NoFinalNewLineIsHonouredOnceAndReset) {
  Session().cursorRow = 4;
  Session().noFinalNewLine = 1;
  // An empty line would normally move the cursor to row 5; the flag holds it on row 4 and is
  // cleared, so the next prompt ends as usual.
  caller.Type("\r");
  GetInput({.maxLength = 80, .inputForeground = 0, .promptForeground = 11});
  EXPECT_EQ(Session().cursorRow, 4);
  EXPECT_EQ(Session().noFinalNewLine, 0);
}

TEST_F(GetInputTest, HighCharactersAreIgnoredAndDelIsAccepted) {
  caller.Type("\xC4\x7f\r");
  GetInput({.inputForeground = 10, .promptForeground = 11});
  EXPECT_EQ(Session().inputText, "\x7f");
}

// A terminal's reports and the sequences of its cursor keys are no keys, whole or in pieces.
TEST_F(GetInputTest, TheTerminalsOwnSequencesAreNoKeys) {
  const std::string reports = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c\x1b[12;40R\x1b[I\x1b[O\x1b[A";
  // The second copy is cut after nine characters, inside its first sequence, and the rest comes
  // from another Type call.
  caller.Type(reports + "hi" + reports.substr(0, 9));
  caller.Type(reports.substr(9) + "\r");
  GetInput({.inputForeground = 10, .promptForeground = 11, .echo = true});
  EXPECT_EQ(Session().inputText, "hi");
  // The reports contain digits and letters, so a sequence taken as keys would answer this prompt
  // before the "1" does.
  caller.Type(reports + "1");
  GetInput({.maxLength = 1, .timeoutSeconds = 160, .autoReturn = true, .promptForeground = 7});
  EXPECT_EQ(Session().inputText, "1") << "a one-key prompt waits for the key";
}

TEST_F(GetInputTest, AStarIsDroppedOnlyWithTheBbsDriver) {
  for (int16_t fossil : {0, 1}) {
    Session().useFossil = fossil;
    caller.Type("*a\r");
    GetInput({.inputForeground = 10, .promptForeground = 11});
    EXPECT_EQ(Session().inputText, fossil ? "a" : "*a");
  }
}

TEST_F(GetInputTest, TimeOutCountsAcrossMidnight) {
  clock.Set(23, 59, 0);
  // The session's start minute is moved along with the clock. 100 seconds after 23:59:00 is
  // 00:00:40, where the seconds since midnight have started again from zero.
  Session().startMinute = 23 * 60 + 59;
  GetInput({.maxLength = 1, .timeoutSeconds = 100, .autoReturn = true, .promptForeground = 7});
  EXPECT_EQ(Session().inputText, "-1");
  EXPECT_LT(platform::SecondsSinceMidnight(), 60)
      << "returned soon after midnight, not a day later";
}

TEST_F(GetInputTest, KeyboardTimeOutCountsAcrossMidnight) {
  // A key at 23:59:50 and the clock at 00:00:10 are 20 seconds apart.
  EXPECT_EQ(platform::SecondsBetween(23 * 3600 + 59 * 60 + 50, 10), 20);
  ScratchDirectory directory;  // the session end logs there
  clock.Set(23, 58, 0);
  Session().startMinute = 23 * 60 + 58;
  // With no timeoutSeconds given, the session's keyboard time-out applies, and it ends the program
  // instead of returning "-1".
  EXPECT_THROW(GetInput({.maxLength = 1, .autoReturn = true, .promptForeground = 7}), ProgramExit);
  EXPECT_NE(caller.Sent().find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos);
  int32_t now = platform::SecondsSinceMidnight();
  EXPECT_GE(now, 3 * 60);
  EXPECT_LE(now, 3 * 60 + 10) << "ended 300 seconds after 23:58, not after a day";
}

}  // namespace
