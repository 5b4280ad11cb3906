#include "platform/terminal_modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace {

// A pseudo-terminal in its cooked modes, standing in for the BBS's terminal.
class TerminalModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    name = ptsname(master);
    terminal = open(name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    cooked = Modes(terminal);
  }
  void TearDown() override {
    platform::RestoreAllTerminalModes();  // forgets whatever a test left remembered
    close(terminal);
    close(master);
  }

  static termios Modes(int fd) {
    termios modes{};
    tcgetattr(fd, &modes);
    return modes;
  }
  static void SetModes(int fd, const termios& modes) { tcsetattr(fd, TCSANOW, &modes); }
  static bool Same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
  }

  int master = -1;
  int terminal = -1;
  std::string name;
  termios cooked{};
};

TEST_F(TerminalModesTest, RawSessionModesPassEveryByteThroughUnchanged) {
  termios raw = platform::RawSessionModes(cooked);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u) << "no echo, editing or signals";
  EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | IXANY), 0u)
      << "no CR or NL translation, no flow control keys";
  EXPECT_EQ(raw.c_oflag & OPOST, 0u) << "the door sends CR LF itself";
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&cooked)) << "the line's speed stays";

  SetModes(terminal, raw);
  const std::string sent = "a\rb\nc\x03\x11\x13\x1a\x7f";
  ASSERT_EQ(write(master, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  char got[32];
  ssize_t count = read(terminal, got, sizeof got);
  EXPECT_EQ(std::string(got, count > 0 ? count : 0), sent);
}

TEST_F(TerminalModesTest, TheModesRememberedFirstArePutBack) {
  platform::RememberTerminalModes(terminal, cooked);
  SetModes(terminal, platform::RawSessionModes(cooked));
  // The session re-opens the same terminal and remembers its raw modes: the first ones win.
  int again = open(name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(again, 0);
  platform::RememberTerminalModes(again, Modes(again));
  platform::RestoreTerminalModes(again);
  EXPECT_FALSE(Same(Modes(terminal), cooked)) << "nothing was remembered for the second one";

  platform::RestoreTerminalModes(terminal);
  EXPECT_TRUE(Same(Modes(terminal), cooked));

  // Put back once, then forgotten.
  SetModes(terminal, platform::RawSessionModes(cooked));
  platform::RestoreTerminalModes(terminal);
  platform::RestoreAllTerminalModes();
  EXPECT_FALSE(Same(Modes(terminal), cooked));
  close(again);
}

TEST_F(TerminalModesTest, RestoreAllPutsBackEveryTerminal) {
  int otherMaster = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(otherMaster, 0);
  ASSERT_EQ(grantpt(otherMaster), 0);
  ASSERT_EQ(unlockpt(otherMaster), 0);
  int other = open(ptsname(otherMaster), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  termios otherCooked = Modes(other);

  platform::RememberTerminalModes(terminal, cooked);
  platform::RememberTerminalModes(other, otherCooked);
  SetModes(terminal, platform::RawSessionModes(cooked));
  SetModes(other, platform::RawSessionModes(otherCooked));
  platform::RestoreAllTerminalModes();
  EXPECT_TRUE(Same(Modes(terminal), cooked));
  EXPECT_TRUE(Same(Modes(other), otherCooked));
  close(other);
  close(otherMaster);
}

}  // namespace
