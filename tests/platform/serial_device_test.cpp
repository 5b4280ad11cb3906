/*
 * Runs the serial port functions against a pseudo-terminal instead of a real line. The fixture
 * prepares the slave's modes, saves them in before and names the slave in COM3, from where
 * PortOpen finds it. Tests then compare terminal modes through bbsHold, or exchange bytes through
 * modem. The port functions take no handle and share one process-wide port, so it is reset before
 * and after a test.
 */
#include "platform/serial_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/hangup_signals.h"
#include "platform/serial_port.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

// Waits up to 200 ms for the first bytes, then stops after 20 ms of silence. Returns an empty
// string when nothing comes.
std::string Drain(int fd) {
  std::string received;
  pollfd entry{fd, POLLIN, 0};
  int timeout = 200;
  while (poll(&entry, 1, timeout) > 0 && (entry.revents & POLLIN)) {
    char chunk[1024];
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    received.append(chunk, count);
    timeout = 20;
  }
  return received;
}

// Gives up after a second and returns what it has, so a missing byte shows as a mismatch rather
// than a hang. Should the descriptor be -1, poll ignores it and merely waits its 10 ms.
std::string ReadFromPort(size_t expected) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + 1s;
  while (got.size() < expected && std::chrono::steady_clock::now() < deadline) {
    while (PortInputReady()) got += static_cast<char>(PortReadByte());
    pollfd entry{PortInputFd(), POLLIN, 0};
    poll(&entry, 1, 10);
  }
  return got;
}

TEST(SerialDeviceName, ComVariableNamesTheDeviceElseTtyS) {
  struct Case {
    int16_t port;
    const char* variable;  // COMn's value, nullptr for unset
    std::string device;
  };
  // Port n falls back to ttyS(n-1), so 4 gives /dev/ttyS3. A variable set to an empty string
  // counts as unset, as port 3 shows.
  for (const Case& c : {Case{1, nullptr, "/dev/ttyS0"}, Case{2, "/dev/ttyUSB0", "/dev/ttyUSB0"},
                        Case{3, "", "/dev/ttyS2"}, Case{4, nullptr, "/dev/ttyS3"}}) {
    std::string name = "COM" + std::to_string(c.port);
    if (c.variable) {
      setenv(name.c_str(), c.variable, 1);
    } else {
      unsetenv(name.c_str());
    }
    EXPECT_EQ(SerialDeviceName(c.port), c.device) << name;
    unsetenv(name.c_str());
  }
}

// A pty stands in for the serial device: the slave is the device named by COM3, the master is
// the modem's side. The test keeps a second slave descriptor open, as a BBS holds its line.
class SerialDeviceOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortKit();
    ASSERT_EQ(openpty(&modem, &bbsHold, nullptr, nullptr, nullptr), 0);
    termios modes{};
    ASSERT_EQ(tcgetattr(bbsHold, &modes), 0);
    // Hang-up on close and a chosen speed are set beforehand, so the tests can tell that opening
    // clears the one and keeps the other.
    modes.c_cflag |= HUPCL;
    cfsetspeed(&modes, B19200);
    ASSERT_EQ(tcsetattr(bbsHold, TCSANOW, &modes), 0);
    // Read back after setting, so that comparisons use the modes the terminal really took.
    ASSERT_EQ(tcgetattr(bbsHold, &before), 0);
    setenv("COM3", ttyname(bbsHold), 1);
  }
  void TearDown() override {
    ResetPortKit();
    unsetenv("COM3");
    if (modem >= 0) close(modem);
    close(bbsHold);
  }
  void Open(int16_t flowControl = 3) {
    int16_t irq = 0;
    PortOpen(3, irq, 0, 0, 0, flowControl, 0);
  }
  // Modes belong to the terminal, not to a descriptor, so bbsHold shows what the port set through
  // its own.
  termios Modes() const {
    termios modes{};
    tcgetattr(bbsHold, &modes);
    return modes;
  }
  int modem = -1;
  int bbsHold = -1;
  termios before{};
};

TEST_F(SerialDeviceOnPty, LineIsRawWithCarrierDetectAndItsSpeedKept) {
  Open();
  termios modes = Modes();
  EXPECT_FALSE(modes.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(modes.c_iflag & (ICRNL | ISTRIP));
  EXPECT_FALSE(modes.c_oflag & OPOST);
  // With CLOCAL clear the terminal heeds the carrier line; with HUPCL clear the last close does
  // not drop DTR.
  EXPECT_FALSE(modes.c_cflag & CLOCAL);
  EXPECT_FALSE(modes.c_cflag & HUPCL);
  EXPECT_EQ(cfgetospeed(&modes), B19200);
  EXPECT_EQ(modes.c_cflag & CSIZE, before.c_cflag & CSIZE);
}

TEST_F(SerialDeviceOnPty, FlowControlArgumentChoosesXonXoffAndRtsCts) {
  struct Case {
    int16_t flowControl;
    bool xonXoff;
    bool rtsCts;
  };
  // The argument works as two bits: 1 is XON/XOFF, 2 is RTS/CTS, and 3 is both.
  for (const Case& c :
       {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
    SCOPED_TRACE(c.flowControl);
    Open(c.flowControl);
    termios modes = Modes();
    EXPECT_EQ((modes.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xonXoff);
    EXPECT_EQ((modes.c_cflag & CRTSCTS) != 0, c.rtsCts);
    PortClose();
  }
}

TEST_F(SerialDeviceOnPty, BytesFlowBothWays) {
  Open();
  ASSERT_EQ(write(modem, "1\r\xfe", 3), 3);
  EXPECT_EQ(ReadFromPort(3), "1\r\xfe");
  PortSendText("Hello\r\n\x1b[6n");
  EXPECT_EQ(Drain(modem), "Hello\r\n\x1b[6n");
  EXPECT_EQ(PortCarrierLost(), 0);
  EXPECT_FALSE(CarrierLossRaised());
}

TEST_F(SerialDeviceOnPty, CloseRestoresTheLineWithoutHangingUp) {
  Open();
  PortClose();
  termios modes = Modes();
  EXPECT_EQ(modes.c_lflag, before.c_lflag);
  EXPECT_EQ(modes.c_iflag, before.c_iflag);
  // HUPCL is the one flag not put back, since restoring it could hang up the caller at the last
  // close.
  EXPECT_EQ(modes.c_cflag, before.c_cflag & ~HUPCL);

  Open();  // the idle refresh
  PortSendText("still here");
  EXPECT_EQ(Drain(modem), "still here");
  EXPECT_EQ(PortCarrierLost(), 0);
}

TEST_F(SerialDeviceOnPty, ModemHangingUpIsCarrierLoss) {
  Open();
  close(modem);
  // Marks the master as closed, so TearDown does not close the number again.
  modem = -1;
  EXPECT_EQ(PortInputReady(), 0);
  EXPECT_TRUE(CarrierLossRaised());
  EXPECT_NE(PortCarrierLost(), 0);
  // The event is cleared so that the next check proves sending raises it by itself.
  ClearCarrierLoss();
  PortSendText("gone");
  EXPECT_TRUE(CarrierLossRaised());
  EXPECT_EQ(PortInputFd(), -1);
  PortClose();
}

TEST_F(SerialDeviceOnPty, LogOffStillReachesTheModemAfterDtrDrops) {
  Open();
  PortSetDtr(0);
  PortSetDtr(1);
  PortSendText("ATH1\r\n");
  EXPECT_EQ(Drain(modem), "ATH1\r\n");
  EXPECT_FALSE(CarrierLossRaised());
}

}  // namespace
