/*
 * Runs the curses display on a pseudo-terminal and checks both directions: cells put on the shared
 * Screen() must arrive as terminal output after Refresh, and typed bytes must come back from
 * ReadKey as PC keys. The display is opened by OpenLocalDisplay and reached through Display(),
 * which still answers, detached, when none is open. Screen and display are global, so the fixture
 * resets the one before each test and closes the other after it.
 */
#include "platform/local_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/curses_display.h"
#include "platform/text_screen.h"

namespace {

using namespace std::chrono_literals;
using platform::Cell;
using platform::CloseLocalDisplay;
using platform::Display;
using platform::OpenLocalDisplay;
using platform::Screen;

// A pseudo-terminal: the display gets the terminal side, the test plays the terminal on the
// other side, reading what is drawn and typing keys.
class Pty {
 public:
  // grantpt and unlockpt have to come before the terminal side is opened. O_NOCTTY keeps the
  // pseudo-terminal from becoming the test's controlling terminal, whose hang-up would send SIGHUP
  // to the process. If a step fails, terminal_ stays -1.
  Pty(int columns, int rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    Resize(columns, rows);
  }
  // HangUp sets master_ to -1, so a test that has already hung up does not close the descriptor
  // twice.
  ~Pty() {
    if (terminal_ >= 0) close(terminal_);
    HangUp();
  }
  int terminal() const { return terminal_; }
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  // A failed ASSERT returns only from this helper; the test itself goes on.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything drawn until the display has been quiet for a moment.
  std::string Drawn() {
    std::string drawn;
    pollfd fd{master_, POLLIN, 0};
    // Each call uses up what it returns and waits at least 50 ms for quiet. Tests also call it
    // just to throw away earlier output, so that the next call shows only what came after.
    while (poll(&fd, 1, 50) > 0 && (fd.revents & POLLIN)) {
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      drawn.append(buffer, static_cast<size_t>(n));
    }
    return drawn;
  }
  void HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
};

class LocalDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    // Curses picks its key and drawing sequences by TERM, so this must be set before the display
    // is opened.
    setenv("TERM", "xterm-256color", 1);
    Screen().Reset();
    Screen().SetScrollWindow(1, 23);
  }
  // A test's Pty is destroyed at the end of the test body, so by now the terminal has already hung
  // up.
  void TearDown() override { CloseLocalDisplay(); }

  // The next key, waiting up to a second for it to come through the terminal.
  static std::string NextKey() {
    // One ReadKey is not enough: the bytes take time to come through, and a lone ESC is held back
    // until its delay is over. An empty result means that the second ran out.
    for (int i = 0; i < 1000; ++i) {
      std::string key = Display().ReadKey();
      if (!key.empty()) return key;
      std::this_thread::sleep_for(1ms);
    }
    return {};
  }
};

TEST_F(LocalDisplayTest, WithoutATerminalTheDisplayIsDetached) {
  EXPECT_FALSE(Display().Attached());
  EXPECT_EQ(Display().ReadKey(), "");
  EXPECT_EQ(Display().KeyboardFd(), -1);
  Display().Refresh();
  // A pipe gives two valid descriptors that are no terminal.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string error;
  EXPECT_FALSE(OpenLocalDisplay(fds[0], fds[1], error));
  EXPECT_EQ(error, "The local screen needs a terminal.");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(LocalDisplayTest, RefusesATerminalSmallerThan80By25) {
  struct Case {
    int columns, rows;
  };
  // Each case is one short in one direction only, so both limits are tested apart.
  for (Case c : {Case{79, 25}, Case{80, 24}}) {
    Pty pty(c.columns, c.rows);
    std::string error;
    EXPECT_FALSE(OpenLocalDisplay(pty.terminal(), pty.terminal(), error));
    EXPECT_EQ(error, "The local screen needs at least 80 columns and 25 rows; this terminal has " +
                         std::to_string(c.columns) + "x" + std::to_string(c.rows) + ".");
    EXPECT_FALSE(Display().Attached());
  }
}

TEST_F(LocalDisplayTest, DrawsGlyphsAndSendsOnlyWhatChanged) {
  Pty pty(80, 25);
  std::string error;
  ASSERT_TRUE(OpenLocalDisplay(pty.terminal(), pty.terminal(), error)) << error;
  EXPECT_TRUE(Display().Attached());
  // Discards the first painting, so that the searches below see only what Refresh sends.
  pty.Drawn();

  Screen().Put(1, 1, Cell{1, 0x1E});    // smiley, yellow on blue
  Screen().Put(1, 2, Cell{201, 0x07});  // double top-left corner
  // The last cell of an 80 by 25 terminal, where a plain write can make the terminal scroll.
  Screen().Put(25, 80, Cell{219, 0x8C});
  Display().Refresh();
  const std::string drawn = pty.Drawn();
  EXPECT_NE(drawn.find("☺"), std::string::npos);
  EXPECT_NE(drawn.find("╔"), std::string::npos);
  EXPECT_NE(drawn.find("█"), std::string::npos);

  Display().Refresh();
  EXPECT_EQ(pty.Drawn(), "");  // nothing changed, nothing sent

  Screen().Put(10, 40, Cell{'x', 0x07});
  Display().Refresh();
  const std::string change = pty.Drawn();
  EXPECT_NE(change.find('x'), std::string::npos);
  // Forty bytes leave room for a cursor move and a colour around the one character, but not for a
  // repaint of 2000 cells.
  EXPECT_LT(change.size(), 40u);

  Screen().Bell();
  Display().Refresh();
  EXPECT_NE(pty.Drawn().find('\a'), std::string::npos);
}

TEST_F(LocalDisplayTest, KeysArriveAsThePcGivesThem) {
  Pty pty(80, 25);
  std::string error;
  ASSERT_TRUE(OpenLocalDisplay(pty.terminal(), pty.terminal(), error)) << error;
  struct Case {
    std::string typed;
    std::string key;
  };
  // The length is given because a string built from the bare literal would end at the leading
  // zero.
  const Case cases[] = {
      {"a", "a"},
      {"\r", "\r"},
      {"\x7f", "\b"},
      {"\x1bOA", std::string("\0\x48", 2)},    // cursor up as the terminal's keypad mode sends it
      {"\x1b[B", std::string("\0\x50", 2)},    // and in the other form
      {"\x1bOP", std::string("\0\x3b", 2)},    // F1
      {"\x1b[21~", std::string("\0\x44", 2)},  // F10
      {"\x1bx", std::string("\0\x2d", 2)},     // ALT-X
      {"\x1b", "\x1b"},
      {"é", "\x82"},
  };
  for (const Case& c : cases) {
    pty.Type(c.typed);
    // Waiting for each key before typing the next keeps the lone ESC from joining the é after it
    // as an ALT key.
    EXPECT_EQ(NextKey(), c.key) << c.typed;
  }
  EXPECT_EQ(Display().ReadKey(), "");
}

TEST_F(LocalDisplayTest, ATooSmallTerminalShowsWhyAndRepaintsWhenBigAgain) {
  Pty pty(80, 25);
  std::string error;
  ASSERT_TRUE(OpenLocalDisplay(pty.terminal(), pty.terminal(), error)) << error;
  Screen().Put(5, 5, Cell{3, 0x0C});  // a heart
  Display().Refresh();
  pty.Drawn();

  pty.Resize(60, 20);
  // No SIGWINCH comes, as this is not the test's controlling terminal; ReadKey gives the display
  // its chance to notice the new size before Refresh draws.
  Display().ReadKey();
  Display().Refresh();
  EXPECT_NE(pty.Drawn().find("terminal has 60x20."), std::string::npos);  // wrapped to fit

  pty.Resize(100, 30);
  Display().ReadKey();
  Display().Refresh();
  // The heart has not changed since it was first drawn, so finding it shows a full repaint and not
  // just the differences.
  EXPECT_NE(pty.Drawn().find("♥"), std::string::npos);
}

TEST_F(LocalDisplayTest, SuspendHandsTheTerminalOverAndResumeRepaints) {
  Pty pty(80, 25);
  std::string error;
  ASSERT_TRUE(OpenLocalDisplay(pty.terminal(), pty.terminal(), error)) << error;
  Screen().Put(2, 2, Cell{4, 0x0E});
  Display().Refresh();
  pty.Drawn();
  Display().Suspend();
  // Throws away what Suspend itself sends on leaving the screen.
  pty.Drawn();
  pty.Type("z");
  EXPECT_EQ(Display().ReadKey(), "");  // the shell's key, not ours
  // The screen goes on changing while the display is suspended; Refresh must send none of it.
  Screen().Put(3, 3, Cell{'q', 0x07});
  Display().Refresh();
  EXPECT_EQ(pty.Drawn().find('q'), std::string::npos);
  Display().Resume();
  // No Refresh is called after Resume, so Resume itself must paint both the old diamond and the q
  // put while suspended.
  const std::string repainted = pty.Drawn();
  EXPECT_NE(repainted.find("♦"), std::string::npos);
  EXPECT_NE(repainted.find('q'), std::string::npos);
}

TEST_F(LocalDisplayTest, AHangUpDetachesTheDisplay) {
  Pty pty(80, 25);
  std::string error;
  ASSERT_TRUE(OpenLocalDisplay(pty.terminal(), pty.terminal(), error)) << error;
  pty.HangUp();
  // The read comes first because it is where the display meets the hang-up; the checks after it
  // rely on that.
  EXPECT_EQ(Display().ReadKey(), "");
  EXPECT_FALSE(Display().Attached());
  EXPECT_EQ(Display().KeyboardFd(), -1);
  Screen().Put(1, 1, Cell{'x', 0x07});
  Display().Refresh();
  // Closing twice, and once more in TearDown, must do no harm.
  CloseLocalDisplay();
  CloseLocalDisplay();
  EXPECT_FALSE(Display().Attached());
}

}  // namespace
