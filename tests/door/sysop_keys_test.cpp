/*
 * Tests the sysop's local keys, from single presses to whole chats and shell calls inside a
 * running prompt. Press sends one key through DecodeKey and HandleSysopKey, while the longer tests
 * queue a ScriptedKeyboard and let GetInput draw keys from it, one step for each turn of its loop.
 * Results are read from the shared session record, the local screen and the bytes the fake caller
 * received. A script must hold the keys for every pause on the way as well as for the prompt
 * itself.
 */
#include "door/sysop_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "door/get_input.h"
#include "platform/run_time_fault.h"
#include "screen/print_text.h"
#include "screen/status_line.h"
#include "support/door_fixture.h"

namespace {

// PC keys as the local keyboard gives them.
std::string Extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
// Keys without a character come as two bytes, a NUL and the scan code, while ESC is an ordinary
// key of one byte.
const std::string kUp = Extended(0x48), kDown = Extended(0x50), kRight = Extended(0x4D),
                  kLeft = Extended(0x4B), kPageUp = Extended(0x49), kPageDown = Extended(0x51),
                  kInsert = Extended(0x52), kDelete = Extended(0x53), kHome = Extended(0x47),
                  kF1 = Extended(0x3B), kF3 = Extended(0x3D), kF4 = Extended(0x3E),
                  kF5 = Extended(0x3F), kF7 = Extended(0x41), kF8 = Extended(0x42),
                  kF9 = Extended(0x43), kF10 = Extended(0x44), kF11 = Extended(0x85),
                  kEnd = Extended(0x4F), kAltX = Extended(0x2D), kAltN = Extended(0x31),
                  kAltA = Extended(0x1E), kEscape = "\x1b";

// The local keyboard as a script: each turn of the input loop takes the next step, a key or
// something the caller does (the turn then has no local key). A script that has run out ends
// the test instead of letting the input loop wait for ever.
class ScriptedKeyboard : public FakeDisplay {
 public:
  using Step = std::variant<std::string, std::function<void()>>;
  // Steps run in the order they were queued, one at each ReadKey.
  void Then(Step step) { steps_.push_back(std::move(step)); }
  void Keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) Then(key);
  }
  // The caller types, and the local keyboard keeps still while the bytes are read.
  void CallerTypes(FakeConnection& caller, std::string bytes) {
    // For "yo\r" this queues four steps: one that makes the caller type, then three empty keys,
    // one for each byte to be read. Without them the next local key would come in between the
    // caller's bytes. The caller is held by reference and must outlive the script; the bytes are
    // copied.
    size_t length = bytes.size();
    Then([&caller, bytes] { caller.Type(bytes); });
    for (size_t i = 0; i < length; ++i) Then(std::string());
  }
  std::string ReadKey() override {
    if (steps_.empty()) {
      // Up to 2000 empty turns are let through, since a wait may need some turns without a key.
      // The next one throws, which turns an endless wait into a failed test.
      if (++idleTurns_ > 2000) throw std::runtime_error("the keyboard script ran out");
      return "";
    }
    // The step is taken off the queue before it runs, so an action finds the script already at its
    // next step.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (auto* action = std::get_if<std::function<void()>>(&step)) {
      (*action)();
      // An empty string means that no local key was pressed in this turn.
      return "";
    }
    return std::get<std::string>(step);
  }

 private:
  std::deque<Step> steps_;
  // Counts over the whole life of the script and is not set back when further steps are added.
  int idleTurns_ = 0;
};

// What the caller's terminal shows of the bytes, in order: the ANSI sequences left out.
std::string WithoutSequences(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      text += bytes[i];
      continue;
    }
    while (i + 1 < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i + 1]))) ++i;
    // A sequence runs from ESC to the first letter. The loop above stops just before that letter,
    // this steps onto it and the for loop moves past it, so ESC [ 1 ; 3 1 m h i leaves "hi".
    ++i;
  }
  return text;
}

class SysopKeysTest : public DoorFixture {
 protected:
  // Also called by the table tests at the start of each case, so that no case sees the changes of
  // the one before.
  void SetUp() override {
    DoorFixture::SetUp();
    // Comes after the base class's SetUp, so that the script is the display in use whatever was
    // set there.
    platform::SetDisplay(&script);
    SessionRecord& session = Session();
    session.nodeNumber = 3;
    session.userName = "John Doe";
    session.programTitle = "TAVOLIAN TRIVIA";
    session.programVersion = " 1.9";
    session.logonMinute = 12 * 60;
    session.dropFileType = DropFileType::kDoorSys;
    session.securityLevel = 50;
    // Far above the 300 seconds by which the chat test moves the clock, so the jump doesn't end
    // the session as idle.
    session.keyboardTimeoutSeconds = 3000;
  }

  // One key through the table, as GetInput hands it over.
  SysopKeyResult Press(const std::string& key) {
    // HandleSysopKey takes no argument: it works on the key that DecodeKey has just taken in, so
    // the order matters.
    DecodeKey(key);
    return HandleSysopKey();
  }

  // A clock at h:m that the door also started at.
  void StartAt(int hour, int minute) {
    clock.Set(hour, minute, 0);
    // Minutes since midnight, so 23:58 becomes 1438. The start and the logon are moved together,
    // which leaves no time used up when the test begins.
    Session().startMinute = static_cast<int16_t>(hour * 60 + minute);
    Session().logonMinute = Session().startMinute;
  }

  ScriptedKeyboard script;
};

// What a key may change: fields of the record, the local screen (every cell) and what the
// caller received.
struct Observed {
  int16_t minutesAdjust;
  int32_t securityLevel;
  // The switches hold -1 for on and 0 for off, but helpLineShown and chatActive use 1 for on.
  int16_t printerOn, pageBell, callerAlarm, screenDisplay, helpLineShown, chatActive;
  // The screen is one string of 25 * 80 cells with two bytes each, the character and then its
  // attribute, so a mere change of colour counts as a difference.
  std::string sysopNextFlag, inputText, screen, callerBytes;
};

Observed Observe(const FakeConnection& caller) {
  const SessionRecord& s = Session();
  std::string cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      platform::Cell cell = platform::Screen().At(row, column);
      cells += static_cast<char>(cell.character);
      cells += static_cast<char>(cell.attribute);
    }
  }
  // The values are matched to the fields by position, so the order must stay that of Observed.
  return {s.minutesAdjust, s.securityLevel, s.printerOn,     s.pageBell,
          s.callerAlarm,   s.screenDisplay, s.helpLineShown, s.chatActive,
          s.sysopNextFlag, s.inputText,     cells,           caller.Sent()};
}

// The names of the things that differ, with both values.
std::string Differences(const Observed& seen, const Observed& expected) {
  std::string text;
  auto compare = [&text](const char* name, const auto& a, const auto& b) {
    if (a == b) return;
    // The choice is made at compile time because std::to_string takes no string and the numbers
    // can't be joined to text directly.
    if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>) {
      // Both values are printed only if they are short together. The 4000 bytes of a screen would
      // bury the message, so there the name has to do.
      text +=
          std::string(name) +
          (a.size() + b.size() < 40 ? " \"" + a + "\" instead of \"" + b + "\"; " : " differs; ");
    } else {
      text +=
          std::string(name) + " " + std::to_string(a) + " instead of " + std::to_string(b) + "; ";
    }
  };
  compare("minutesAdjust", seen.minutesAdjust, expected.minutesAdjust);
  compare("securityLevel", seen.securityLevel, expected.securityLevel);
  compare("printerOn", seen.printerOn, expected.printerOn);
  compare("pageBell", seen.pageBell, expected.pageBell);
  compare("callerAlarm", seen.callerAlarm, expected.callerAlarm);
  compare("screenDisplay", seen.screenDisplay, expected.screenDisplay);
  compare("helpLineShown", seen.helpLineShown, expected.helpLineShown);
  compare("chatActive", seen.chatActive, expected.chatActive);
  compare("sysopNextFlag", seen.sysopNextFlag, expected.sysopNextFlag);
  compare("inputText", seen.inputText, expected.inputText);
  compare("the local screen", seen.screen, expected.screen);
  compare("what the caller received", seen.callerBytes, expected.callerBytes);
  return text;
}

TEST_F(SysopKeysTest, EachKeyOfTheTableDoesItsOneThing) {
  struct Case {
    const char* name;
    std::string key;
    // Changes the fresh session before the key is pressed; left empty, the session stays as SetUp
    // made it.
    std::function<void(SessionRecord&)> before;
    std::function<void(Observed&)> expected;  // the change to what was observed before
  };
  auto arrowMode = [](SessionRecord& s) { s.arrowKeysMode = 1; };
  // Gives back a function that makes a PCBoard session with this flag. It keeps only the pointer,
  // which is fine for the string literals used here.
  auto pcboard = [](const char* flag) {
    return [flag](SessionRecord& s) {
      s.dropFileType = DropFileType::kPcboardSys;
      s.sysopNextFlag = flag;
    };
  };
  // An empty function is also a signal to the loop below: the screen is then compared cell for
  // cell instead of being taken as expected.
  const std::function<void(Observed&)> nothing;  // not even a cell of the screen
  const Case cases[] = {
      {"cursor up gives five minutes", kUp, {}, [](Observed& o) { o.minutesAdjust = -5; }},
      {"cursor down takes five", kDown, {}, [](Observed& o) { o.minutesAdjust = 5; }},
      {"cursor right raises the level", kRight, {}, [](Observed& o) { o.securityLevel = 51; }},
      {"cursor left lowers it", kLeft, {}, [](Observed& o) { o.securityLevel = 49; }},
      {"page up is no sysop key", kPageUp, {}, nothing},
      {"insert is no sysop key", kInsert, {}, nothing},
      {"in arrow-key mode page up gives time", kPageUp, arrowMode,
       [](Observed& o) { o.minutesAdjust = -5; }},
      {"page down takes it", kPageDown, arrowMode, [](Observed& o) { o.minutesAdjust = 5; }},
      {"insert raises the level", kInsert, arrowMode, [](Observed& o) { o.securityLevel = 51; }},
      {"delete lowers it", kDelete, arrowMode, [](Observed& o) { o.securityLevel = 49; }},
      {"cursor up is no sysop key there", kUp, arrowMode, nothing},
      {"F3 switches the printer on",
       kF3,
       {},
       [](Observed& o) {
         o.printerOn = -1;
         o.helpLineShown = 1;
       }},
      {"F3 on an odd printer value", kF3, [](SessionRecord& s) { s.printerOn = 7; },
       [](Observed& o) {
         // The key doesn't simply flip the bits, which would make -8 of 7; it sets the plain value
         // for on.
         o.printerOn = -1;
         o.helpLineShown = 1;
       }},
      {"F4 switches the page bell off", kF4, [](SessionRecord& s) { s.pageBell = -1; },
       [](Observed& o) {
         o.pageBell = 0;
         o.helpLineShown = 1;
       }},
      {"F7 switches the alarm on",
       kF7,
       {},
       [](Observed& o) {
         o.callerAlarm = -1;
         o.helpLineShown = 1;
       }},
      {"HOME shows the help", kHome, {}, [](Observed& o) { o.helpLineShown = 1; }},
      {"ALT-X marks a PCBoard node", kAltX, pcboard(""),
       [](Observed& o) { o.sysopNextFlag = "X"; }},
      {"ALT-X again clears the mark", kAltX, pcboard("X"),
       [](Observed& o) { o.sysopNextFlag = " "; }},
      {"ALT-X replaces N", kAltX, pcboard("N"), [](Observed& o) { o.sysopNextFlag = "X"; }},
      {"ALT-N marks the node next", kAltN, pcboard(" "),
       [](Observed& o) { o.sysopNextFlag = "N"; }},
      {"ALT-N again clears it", kAltN, pcboard("N"), [](Observed& o) { o.sysopNextFlag = " "; }},
      {"ALT-X on a DOOR.SYS session", kAltX, [](SessionRecord& s) { s.sysopNextFlag = "N"; },
       nothing},
      {"ALT-N on a DOOR.SYS session", kAltN, {}, nothing},
      {"ESC outside a chat", kEscape, {}, nothing},
      {"F10 inside a chat", kF10, [](SessionRecord& s) { s.chatActive = 1; }, nothing},
      {"F1 is not in the table", kF1, {}, nothing},
      {"F11", kF11, {}, nothing},
      {"END", kEnd, {}, nothing},
      {"ALT-A", kAltA, {}, nothing},
      {"a typed letter", "a", {}, nothing},
      {"an unknown scan code", Extended(0xF0), {}, nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.before) c.before(Session());
    // Drawn before the first look, so that the rows already show what c.before changed and only
    // the key's own work counts as a difference.
    DrawStatusLine();
    // The expectation is the state before the key with the case's one change made to it, so a side
    // effect on another field shows up as well.
    Observed expected = Observe(caller);
    if (c.expected) c.expected(expected);
    EXPECT_EQ(Press(c.key), SysopKeyResult::kGoOn);
    Observed seen = Observe(caller);
    if (c.expected) seen.screen = expected.screen;  // the redrawn rows: see the next test
    EXPECT_EQ(Differences(seen, expected), "");
  }
}

TEST_F(SysopKeysTest, TheStatusLineShowsWhatTheKeysChanged) {
  DrawStatusLine();
  // The minutes left stand in columns 71 to 73, as substr counts from 0.
  EXPECT_EQ(LocalRow(25).substr(70, 3), " 60");
  for (const std::string& key : {kUp, kUp, kDown}) Press(key);
  // Two steps up and one down make -5 - 5 + 5 = -5. A negative adjustment gives time, hence 60 + 5
  // = 65 minutes left.
  EXPECT_EQ(Session().minutesAdjust, -5);
  EXPECT_EQ(Session().minutesLeft, 65);
  EXPECT_EQ(LocalRow(25).substr(70, 3), " 65");
  Press(kRight);
  EXPECT_NE(LocalRow(25).find("Sec(0)=51"), std::string::npos);
  Press(kF4);
  EXPECT_EQ(LocalRow(25).substr(23, 1), "Y") << "the help line shows the new page bell";
  Session().dropFileType = DropFileType::kUsersSys;
  Press(kAltN);
  EXPECT_EQ(platform::Screen().At(24, 74).character, 'N');
  // Black on light grey, with the top bit set for blinking.
  EXPECT_EQ(platform::Screen().At(24, 74).attribute, 0xF0);
}

TEST_F(SysopKeysTest, ChatMinutesCountOnPastMidnight) {
  struct Case {
    int16_t start, end;
    int minutes;
  };
  // From 23:58 to 00:03 is 3 - 1438 = -1435, and a day of 1440 minutes more gives 5. Equal times
  // give 0, not a whole day.
  for (const Case& c : {Case{10 * 60 + 58, 11 * 60 + 3, 5}, Case{23 * 60 + 58, 3, 5},
                        Case{720, 720, 0}, Case{0, 1439, 1439}, Case{1439, 0, 1}}) {
    EXPECT_EQ(ChatMinutes(c.start, c.end), c.minutes) << c.start << " to " << c.end;
  }
}

TEST_F(SysopKeysTest, AChatGivesItsMinutesBackAndReturnsToTheInterruptedPrompt) {
  struct Case {
    const char* name;
    int startHour, startMinute, endHour, endMinute;
  };
  for (const Case& c : {Case{"10:58 to 11:03", 10, 58, 11, 3},
                        Case{"23:58 to 00:03, across midnight", 23, 58, 0, 3}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    StartAt(c.startHour, c.startMinute);
    // Assigned in place, so the display pointer set in SetUp stays good, while leftover steps and
    // the count of idle turns are gone.
    script = ScriptedKeyboard();
    std::string chatRows;
    // The first two keys belong to the prompt, F10 opens the chat over it, and the rest is the
    // sysop's line there.
    script.Keys({"a", "b", kF10, "h", "i", "\r"});
    script.CallerTypes(caller, "yo\r");
    // Runs while the chat is still on the screen, the only time its rows can be seen. Moving the
    // clock here makes the chat five minutes long.
    script.Then([&] {
      chatRows = LocalRow(1) + "\n" + LocalRow(3) + "\n" + LocalRow(4);
      clock.Set(c.endHour, c.endMinute, 0);
    });
    script.Keys({kEscape, "\r", "c", "\r"});  // ESC, the chat's Press (ENTER), the prompt
    // The prompt starts in column 5, which is why its row reads as four blanks and the text.
    Session().cursorRow = 10;
    Session().cursorColumn = 5;
    GetInput({.promptForeground = 7, .echo = true});

    EXPECT_EQ(Session().inputText, "abc");
    // The chat's five minutes are given back as extra time, in the same sign as the cursor-up key.
    EXPECT_EQ(Session().minutesAdjust, -5);
    EXPECT_EQ(Session().chatActive, 0);
    EXPECT_EQ(LocalRow(10), "    abc") << "the prompt's row is back, with the text typed after";
    char started[32], ended[32];
    std::snprintf(started, sizeof started, "Sysop CHAT active at %02d:%02d", c.startHour,
                  c.startMinute);
    std::snprintf(ended, sizeof ended, "Sysop CHAT ended at %02d:%02d", c.endHour, c.endMinute);
    EXPECT_EQ(chatRows, std::string(started) + "\nhi\nyo");
    // The sequences are taken out first, as one in the middle of the text would keep the searches
    // below from matching.
    std::string sent = WithoutSequences(caller.Sent());
    EXPECT_NE(sent.find(std::string(started) + "\r\n"), std::string::npos);
    EXPECT_NE(sent.find("hi\r\nyo\r\n"), std::string::npos) << "both sides' lines";
    EXPECT_NE(sent.find(ended), std::string::npos);
  }
}

TEST_F(SysopKeysTest, APromptThatKeepsItsRowStillDoesAfterAChat) {
  SessionRecord& session = Session();
  for (int row = 1; row <= 23; ++row) {
    PrintText("row " + std::to_string(row),
              {.foreground = 7, .row = static_cast<int16_t>(row), .column = 1});
  }
  for (int column = 1; column <= 80; ++column) {  // two full rows, as a box's bottom leaves them
    platform::Screen().Put(22, column, {'=', 0x1E});
    // The two rows differ from each other, and the last column from the rest, so a scroll by one
    // row or a shift by one column can't go unseen.
    platform::Screen().Put(23, column, {static_cast<uint8_t>(column == 80 ? '|' : '-'), 0x0C});
  }
  session.cursorRow = 23;
  session.cursorColumn = 30;
  // A copy of the whole screen, taken before the chat draws over it.
  platform::TextScreen before = platform::Screen();
  session.noFinalNewLine = 1;  // as Press (ENTER) asks
  // F10 opens the chat, "x" and Enter are a line in it, ESC ends it, and the two Enters answer the
  // chat's own pause and then the interrupted prompt.
  script.Keys({kF10, "x", "\r", kEscape, "\r", "\r"});
  GetInput({.maxLength = 80, .inputForeground = 0, .promptForeground = 11});

  EXPECT_EQ(session.inputText, "");
  EXPECT_EQ(session.cursorRow, 23);
  // The request holds for one prompt and is cleared when that one ends. It has to last through the
  // chat's own inputs, or the final Enter in row 23 would scroll the screen.
  EXPECT_EQ(session.noFinalNewLine, 0);
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(platform::Screen().At(row, column), before.At(row, column))
          << "row " << row << " column " << column;
    }
  }
}

TEST_F(SysopKeysTest, RestoreScreenRepaintsTheTextAreaOnBothScreens) {
  ScreenImage image{};
  // A cell holds the attribute in its high byte and the character in its low byte; this one is a
  // light grey blank on black.
  for (size_t cell = 0; cell < image.size(); ++cell) image[cell] = 0x0700 | ' ';
  auto put = [&](int row, int column, std::string_view text, uint16_t attribute) {
    for (char c : text) {
      // Rows and columns count from 1 but the image from 0, so row 5, column 10 is cell 4 * 80 + 9
      // = 329.
      image[static_cast<size_t>((row - 1) * 80 + column++ - 1)] =
          static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(c));
    }
  };
  put(2, 1, "Tavolian Trivia", 0x0F);
  put(5, 10, "blinking", 0x8C);
  put(24, 1, "status row", 0x70);
  ClearScreen(0);
  caller.ClearSent();
  RestoreScreen(image);

  // 1840 = 23 * 80, the cells above the two status rows.
  for (int cell = 0; cell < 1840; ++cell) {
    platform::Cell local = platform::Screen().At(cell / 80 + 1, cell % 80 + 1);
    ASSERT_EQ(local.character, image[static_cast<size_t>(cell)] & 0xFF) << "cell " << cell;
    ASSERT_EQ(local.attribute, image[static_cast<size_t>(cell)] >> 8) << "cell " << cell;
  }
  const std::string& sent = caller.Sent();
  // Attribute 0x8C is blinking (0x80) with light red (0x0C). Light red is sent as bold red, and
  // the blinking follows in a sequence of its own, right before the first letter.
  EXPECT_NE(sent.find("\x1b[1;31;40m\x1b[5;31;40mb"), std::string::npos) << "blinking light red";
  EXPECT_EQ(sent.find("status row"), std::string::npos) << "rows 24 and 25 are not repainted";
}

TEST_F(SysopKeysTest, F9TwiceLeavesABlankScreenUnderTheStatusRows) {
  PrintText("text", {.foreground = 7, .row = 5, .column = 1});
  caller.ClearSent();
  Press(kF9);
  EXPECT_EQ(Session().screenDisplay, 0);
  // With the display off the two status rows go blank as well.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(LocalRow(row), "") << "row " << row;
  EXPECT_FALSE(platform::Screen().CursorVisible());
  PrintText("unseen", {.foreground = 7, .row = 6, .column = 1});
  EXPECT_EQ(LocalRow(6), "") << "nothing is drawn locally with the display off";

  Press(kF9);
  EXPECT_EQ(Session().screenDisplay, -1);
  // Text from before the switch and from the time in between is not brought back, and only the
  // rows above the status lines stay blank.
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(LocalRow(row), "") << "row " << row;
  EXPECT_NE(LocalRow(25).find("HOME=Help"), std::string::npos);
  // The text window ends at row 23 again, so that scrolling text can't push the status rows away.
  EXPECT_EQ(platform::Screen().WindowBottom(), 23);
  EXPECT_TRUE(platform::Screen().CursorVisible());
  // The sent bytes were cleared after "text" was printed, so finding it here would mean that the
  // key had sent the screen again.
  EXPECT_EQ(caller.Sent().find("text"), std::string::npos);
  EXPECT_NE(caller.Sent().find("unseen"), std::string::npos) << "the caller is not affected";
}

TEST_F(SysopKeysTest, AShellWithoutATerminalSaysSoLocallyAndTheSessionGoesOn) {
  script.Keys({"a", kF5, "\r", "b", "\r"});  // the shell's Press (ENTER), then the prompt's
  Session().cursorRow = 12;
  Session().cursorColumn = 1;
  GetInput({.promptForeground = 7, .echo = true});

  EXPECT_EQ(Session().inputText, "ab");
  EXPECT_EQ(LocalRow(12), "ab");
  const std::string& sent = caller.Sent();
  size_t away = sent.find("Sysop has exited to DOS ...");
  // The second search starts at the first message, which also proves their order.
  ASSERT_NE(away, std::string::npos);
  EXPECT_NE(sent.find("I'm back. Thanks for waiting!", away), std::string::npos);
  EXPECT_EQ(sent.find("local terminal"), std::string::npos) << "the reason is the sysop's";
  // The display is given up and taken back once each, even though no shell could run.
  EXPECT_EQ(script.suspends, 1);
  EXPECT_EQ(script.resumes, 1);
}

TEST_F(SysopKeysTest, TheShellsReasonStaysOnTheLocalScreenUntilEnter) {
  script.Keys({kF5});
  // This step falls into the shell's pause for Enter, before the prompt's screen returns and
  // covers the message.
  script.Then([&] {
    // A position of 24, counted from 0, puts the text in column 25.
    EXPECT_EQ(LocalRow(3).find("I'm back. Thanks for waiting!"), 24u);
    EXPECT_EQ(LocalRow(6), "There is no local terminal to run a shell on.");
    EXPECT_EQ(platform::Screen().At(6, 1).attribute, 0x0C);
  });
  // The first Enter ends the shell's pause, the second the prompt.
  script.Keys({"\r", "\r"});
  GetInput({.promptForeground = 7, .echo = true});
}

TEST_F(SysopKeysTest, F8SendsTheCallerBackToTheBbsWithTheGoodbyeLines) {
  Session().bbsName = "Test BBS";
  Session().dropFileType = DropFileType::kGtUserBbs;  // GTUSER.BBS: nothing to write back here
  // Ending the session throws ProgramExit, so Press never returns a result here.
  EXPECT_THROW(Press(kF8), ProgramExit);
  EXPECT_NE(caller.Sent().find("Thank you for using"), std::string::npos);
  EXPECT_NE(caller.Sent().find("Test BBS"), std::string::npos);
}

TEST_F(SysopKeysTest, EscEndsTheChatLineAtOnce) {
  // The flag is set by hand, which tests the key's answer alone without running a chat.
  Session().chatActive = 1;
  EXPECT_EQ(Press(kEscape), SysopKeyResult::kEndInput);
  // The ESC is left in inputText, where the code that asked for the line can tell it from a line
  // ended with Enter.
  EXPECT_EQ(Session().inputText, "\x1b");
}

}  // namespace
