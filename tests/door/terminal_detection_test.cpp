// The terminal probe: the ANSI request and its two attempts, the wait that ends with the answer,
// and the question of the character set that follows a successful probe.
#include "door/terminal_detection.h"

#include <string>

#include "support/door_fixture.h"

namespace {

constexpr const char* kRequest = "\x1b[6n";
constexpr const char* kCharacterSetQuestion = "\r\xC2\xA3\x1b[6n";
constexpr const char* kClearLine = "\r\x1b[K";

class TerminalDetectionTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    Session().ansiDetected = 0;
  }
  // Seconds the door's clock moved on since the start (12:00:00).
  int SecondsWaited() {
    platform::LocalTime now = platform::CurrentClock().Now();
    return (now.hour - 12) * 3600 + now.minute * 60 + now.second;
  }
};

TEST_F(TerminalDetectionTest, AnAnsweringTerminalIsDetectedWithoutWaiting) {
  caller.Answer(kRequest, "\x1b[24;1R", 0, 1);
  caller.Answer(kRequest, "\x1b[24;3R", 1, 1);
  DetectTerminal();
  EXPECT_EQ(Session().ansiDetected, -1);
  EXPECT_EQ(caller.Sent(), std::string(kRequest) + kCharacterSetQuestion + kClearLine);
  EXPECT_EQ(SecondsWaited(), 0);
  EXPECT_FALSE(platform::CallerUtf8()) << "column 3: an 8-bit terminal";
}

TEST_F(TerminalDetectionTest, ColumnTwoMeansUtf8) {
  caller.Answer(kRequest, "\x1b[24;1R", 0, 1);
  caller.Answer(kRequest, "\x1b[24;2R", 1, 1);
  DetectTerminal();
  EXPECT_TRUE(platform::CallerUtf8());
  EXPECT_EQ(SecondsWaited(), 0);
}

// A terminal that leaves the character set unanswered is taken for code page 437 after a
// second; one whose answer comes in pieces is read to its end.
TEST_F(TerminalDetectionTest, TheCharacterSetQuestionGivesUpAfterASecond) {
  caller.Answer(kRequest, "\x1b[", 0, 1);
  DetectTerminal();
  EXPECT_EQ(Session().ansiDetected, -1) << "the bracket alone is an ANSI terminal";
  EXPECT_FALSE(platform::CallerUtf8());
  EXPECT_EQ(SecondsWaited(), 2) << "1.98 s for the unfinished answer, then 1 s";
}

TEST_F(TerminalDetectionTest, ANonAnsweringTerminalGetsTwoFullAttempts) {
  DetectTerminal();
  EXPECT_EQ(Session().ansiDetected, 0);
  EXPECT_EQ(caller.Sent(), std::string(kRequest) + kRequest) << "no character-set question";
  EXPECT_EQ(SecondsWaited(), 3) << "two waits of 36 ticks";
}

TEST_F(TerminalDetectionTest, AnAnswerToTheSecondRequestCounts) {
  caller.Answer(kRequest, "\x1b[1;1R", 1, 1);
  Session().characterSetOption = 2;
  DetectTerminal();
  EXPECT_EQ(Session().ansiDetected, -1);
  EXPECT_EQ(caller.Sent(), std::string(kRequest) + kRequest) << "/CP437: nothing asked";
  EXPECT_EQ(SecondsWaited(), 1);
}

TEST_F(TerminalDetectionTest, TypeAheadIsNotTakenForTheAnswer) {
  caller.Type("[xyz");
  caller.Answer(kRequest, "\x1b[5;1R", 0, 1);
  Session().characterSetOption = 1;
  DetectTerminal();
  EXPECT_EQ(Session().ansiDetected, -1);
  EXPECT_EQ(caller.UnreadInput(), "");
  EXPECT_EQ(caller.Sent(), kRequest) << "/UTF8: nothing asked";
}

}  // namespace
