/*
 * Tests StdioConnection over socket pairs, pipes and pseudo-terminals, with the test holding the
 * BBS's end. Bytes written there are read through the connection, and what it sends is drained
 * there. Loss of the caller is produced by closing, shutting down or signalling, and must show in
 * CarrierLost, Send and InputFd. Descriptors listed in fds are closed by TearDown, so a test that
 * closes one itself has to take it off the list. The terminal tests also follow the modes from
 * cooked to raw and back through RestorePortModes.
 */
#include "platform/stdio_connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/hangup_signals.h"
#include "platform/serial_port.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

// What has arrived on fd within the timeout (stops at the first quiet moment after data).
std::string Drain(int fd, std::chrono::milliseconds timeout = 200ms) {
  std::string received;
  pollfd entry{fd, POLLIN, 0};
  while (poll(&entry, 1, static_cast<int>(timeout.count())) > 0 && (entry.revents & POLLIN)) {
    char chunk[4096];
    ssize_t count = read(fd, chunk, sizeof chunk);
    // A pty master whose slaves are all closed fails with EIO here; a closed socket gives 0.
    if (count <= 0) break;
    received.append(chunk, count);
    timeout = 20ms;
  }
  return received;
}

// What the connection has received, waiting up to a second for at least `expected` bytes.
std::string ReadAll(StdioConnection& connection, size_t expected = 0) {
  // With the default of 0 expected bytes this takes what is ready and returns without waiting.
  // Input that needs time to arrive calls for a count.
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + 1s;
  for (;;) {
    while (connection.InputReady()) got += static_cast<char>(connection.ReadByte());
    if (got.size() >= expected || std::chrono::steady_clock::now() > deadline) return got;
    pollfd entry{connection.InputFd(), POLLIN, 0};
    poll(&entry, 1, 10);
  }
}

// Stands in for the BBS: one end of a socketpair, or a pty master, is the BBS's side.
class StdioConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortKit();
    // This also ignores SIGPIPE, so sending to a caller who is gone returns an error instead of
    // ending the test process.
    InstallHangupHandlers();
  }
  void TearDown() override {
    ResetPortKit();
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    for (int fd : fds) close(fd);
  }
  // A socketpair: returns the door's end, bbs is the other.
  int SocketPair(int& bbs) {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The BBS's end goes in last, so a test that closes it can drop it with pop_back.
    fds.push_back(pair[0]);
    fds.push_back(pair[1]);
    bbs = pair[1];
    return pair[0];
  }
  std::vector<int> fds;
};

TEST_F(StdioConnectionTest, BytesFlowBothWaysUnchanged) {
  int bbs;
  int door = SocketPair(bbs);
  StdioConnection connection(door, door);
  std::string all;
  // Runs from 1 to 255, so carriage returns, flow-control characters and bytes above 127 must all
  // pass untouched. The 255 bytes fit the socket's buffer, so no reader thread is needed.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  ASSERT_EQ(write(bbs, all.data(), all.size()), static_cast<ssize_t>(all.size()));
  EXPECT_EQ(ReadAll(connection), all);
  EXPECT_TRUE(connection.Send(all));
  EXPECT_EQ(Drain(bbs), all);
  EXPECT_FALSE(connection.CarrierLost());
}

TEST_F(StdioConnectionTest, ReadByteAloneReadsTheConnection) {
  int bbs;
  int door = SocketPair(bbs);
  StdioConnection connection(door, door);
  // With nothing waiting, ReadByte gives 0 at once; it needs no InputReady call before it to fetch
  // a byte.
  EXPECT_EQ(connection.ReadByte(), 0);
  ASSERT_EQ(write(bbs, "7", 1), 1);
  EXPECT_EQ(connection.ReadByte(), '7');
}

TEST_F(StdioConnectionTest, LargeSendWaitsForTheReaderAndKeepsOrder) {
  int bbs;
  int door = SocketPair(bbs);
  // A small send buffer makes the 300000 bytes go out in many pieces, with waits for the reader in
  // between.
  int small = 4096;
  setsockopt(door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  StdioConnection connection(door, door);
  std::string text;
  for (int i = 0; i < 300000; ++i) text += static_cast<char>('a' + i % 26);
  std::string received;
  std::thread reader([&] {
    while (received.size() < text.size()) {
      std::string part = Drain(bbs, 2000ms);
      // Two seconds of silence end the reader, so a failed Send cannot leave join waiting forever.
      if (part.empty()) break;
      received += part;
    }
  });
  EXPECT_TRUE(connection.Send(text));
  // The reader thread writes to received, so it may be compared only after the join.
  reader.join();
  EXPECT_EQ(received, text);
}

TEST_F(StdioConnectionTest, EndOfFileIsCarrierLoss) {
  int bbs;
  int door = SocketPair(bbs);
  StdioConnection connection(door, door);
  ASSERT_EQ(write(bbs, "Q", 1), 1);
  // The byte sent before the close is still delivered; the loss counts after it.
  close(bbs);
  fds.pop_back();
  EXPECT_EQ(ReadAll(connection), "Q");
  EXPECT_TRUE(connection.CarrierLost());
  EXPECT_FALSE(connection.InputReady());
  EXPECT_EQ(connection.InputFd(), -1);
  // A broken pipe answers false; SIGPIPE is ignored, so the test process lives on.
  EXPECT_FALSE(connection.Send("anyone there?"));
}

TEST_F(StdioConnectionTest, AnOrderlyCloseIsCarrierLossWhateverStillWaitsUnread) {
  int bbs;
  int door = SocketPair(bbs);
  StdioConnection connection(door, door);
  // These 64 KiB stay unread in the socket, so the end of the stream lies behind them. CarrierLost
  // has to notice the close without reading that far.
  const std::string paste(64 * 1024, '\0');
  ASSERT_EQ(write(bbs, paste.data(), paste.size()), static_cast<ssize_t>(paste.size()));
  EXPECT_FALSE(connection.CarrierLost());
  ASSERT_EQ(shutdown(bbs, SHUT_WR), 0);  // FIN: the caller sends nothing more
  EXPECT_TRUE(connection.CarrierLost());
}

TEST_F(StdioConnectionTest, PipesReportAClosedReaderAsCarrierLoss) {
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(pipe(toDoor), 0);
  ASSERT_EQ(pipe(fromDoor), 0);
  // The door's writing end is left out because the test closes it itself at the end; the caller's
  // reading end is last, to match the pop_back below.
  fds.insert(fds.end(), {toDoor[0], toDoor[1], fromDoor[0]});
  StdioConnection connection(toDoor[0], fromDoor[1]);
  EXPECT_TRUE(StdioConnection::Usable(toDoor[0], fromDoor[1]));
  // A pipe works in one direction, so being open is not enough: the input must be readable and the
  // output writable.
  EXPECT_FALSE(StdioConnection::Usable(fromDoor[1], toDoor[0]));
  EXPECT_FALSE(connection.CarrierLost());
  close(fromDoor[0]);
  fds.pop_back();
  EXPECT_TRUE(connection.CarrierLost());
  close(fromDoor[1]);
}

TEST_F(StdioConnectionTest, ClosedDescriptorsAreNotUsable) {
  int bbs;
  int door = SocketPair(bbs);
  EXPECT_TRUE(StdioConnection::Usable(door, door));
  // Duplicating and closing yields a number that was valid a moment ago and is no longer open.
  int spare = dup(door);
  close(spare);
  EXPECT_FALSE(StdioConnection::Usable(spare, door));
  EXPECT_FALSE(StdioConnection::Usable(door, spare));
}

TEST_F(StdioConnectionTest, CallerGoingAwayStopsAWaitingSend) {
  int bbs;
  int door = SocketPair(bbs);
  StdioConnection connection(door, door);
  std::thread hangUp([&] {
    std::this_thread::sleep_for(50ms);
    shutdown(bbs, SHUT_RDWR);
  });
  // 4 << 20 is 4194304 bytes, more than the socket takes without a reader, so Send is still
  // waiting when the other thread shuts the socket down.
  EXPECT_FALSE(connection.Send(std::string(4 << 20, 'x')));
  hangUp.join();
}

TEST_F(StdioConnectionTest, HangupSignalStopsAWaitingSend) {
  int bbs;
  int door = SocketPair(bbs);
  StdioConnection connection(door, door);
  pthread_t door_thread = pthread_self();
  std::thread bbsThread([&] {
    std::this_thread::sleep_for(50ms);
    // Aimed at the sending thread, because a signal to the whole process might be handled by
    // another thread and leave the wait uninterrupted.
    pthread_kill(door_thread, SIGHUP);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(connection.Send(std::string(4 << 20, 'x')));
  bbsThread.join();
  // Nobody ever reads, so without the signal's effect Send would have no reason to end in this
  // time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_TRUE(CarrierLossRaised());
}

TEST_F(StdioConnectionTest, DroppingDtrHangsUpAndLeavesDevNullBehind) {
  int bbs;
  int door = SocketPair(bbs);
  StdioConnection connection(door, door);
  connection.SetDtr(false);
  EXPECT_EQ(Drain(bbs), "");
  char byte;
  EXPECT_EQ(read(bbs, &byte, 1), 0);   // the BBS sees the caller gone
  // If the number were free, a later open could receive it, and code still using the old number
  // would act on the wrong file.
  EXPECT_GE(fcntl(door, F_GETFD), 0);  // the descriptor number stays taken
  EXPECT_TRUE(connection.CarrierLost());
  EXPECT_FALSE(connection.Send("ATH1\r\n"));
  EXPECT_EQ(connection.InputFd(), -1);
  connection.SetDtr(true);
}

TEST_F(StdioConnectionTest, CloseForgetsBufferedInputAndReopenWorks) {
  int bbs;
  int door = SocketPair(bbs);
  StdioConnection connection(door, door);
  ASSERT_EQ(write(bbs, "old", 3), 3);
  // Moves "old" out of the socket and into the connection's buffer, which Close then empties. The
  // reopened connection therefore reads "new" and not "oldnew".
  ASSERT_TRUE(connection.InputReady());
  connection.Close();
  EXPECT_FALSE(connection.HasBufferedInput());
  StdioConnection reopened(door, door);
  ASSERT_EQ(write(bbs, "new", 3), 3);
  EXPECT_EQ(ReadAll(reopened), "new");
  EXPECT_TRUE(reopened.Send("ok"));
  EXPECT_EQ(Drain(bbs), "ok");
}

// The BBS's pty, left in cooked mode as many BBSes do.
class StdioOnPty : public StdioConnectionTest {
 protected:
  void SetUp() override {
    StdioConnectionTest::SetUp();
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // The master goes in just before the slave, which is the position MasterClosedIsCarrierLoss
    // relies on to remove it.
    fds.insert(fds.end(), {master, slave});
    ASSERT_EQ(tcgetattr(slave, &cooked), 0);
    // Were the terminal raw from the start, the tests could not show that the connection changes
    // it.
    ASSERT_TRUE(cooked.c_lflag & ICANON);
  }
  int master = -1;
  int slave = -1;
  termios cooked{};
};

TEST_F(StdioOnPty, SessionIsRawUntilModesAreRestored) {
  {
    StdioConnection connection(slave, slave);
    termios modes{};
    ASSERT_EQ(tcgetattr(slave, &modes), 0);
    EXPECT_FALSE(modes.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(modes.c_iflag & (ICRNL | INLCR | IGNCR | IXON));
    EXPECT_FALSE(modes.c_oflag & OPOST);

    // ENTER stays 13, ^C is a key, nothing is echoed, LF goes out alone.
    ASSERT_EQ(write(master, "a\r\x03", 3), 3);
    EXPECT_EQ(ReadAll(connection, 3), "a\r\x03");
    EXPECT_EQ(Drain(master, 20ms), "");
    ASSERT_TRUE(connection.Send("line\n"));
    EXPECT_EQ(Drain(master), "line\n");

    // Closing for the idle refresh keeps the session's modes.
    connection.Close();
    ASSERT_EQ(tcgetattr(slave, &modes), 0);
    EXPECT_FALSE(modes.c_lflag & ICANON);
  }
  // The terminal is already raw when this second connection opens. Restoring must bring back the
  // modes found by the first one, not those found here.
  StdioConnection reopened(slave, slave);
  RestorePortModes();
  termios restored{};
  ASSERT_EQ(tcgetattr(slave, &restored), 0);
  EXPECT_EQ(restored.c_lflag, cooked.c_lflag);
  EXPECT_EQ(restored.c_iflag, cooked.c_iflag);
  EXPECT_EQ(restored.c_oflag, cooked.c_oflag);
}

// Puts other descriptors on standard input and output for one test, and the real ones back.
class StandardDescriptors {
 public:
  StandardDescriptors(int input, int output) : savedInput_(dup(0)), savedOutput_(dup(1)) {
    // Output still buffered belongs to the real standard output and must leave before descriptor 1
    // is replaced.
    fflush(stdout);
    dup2(input, 0);
    dup2(output, 1);
  }
  ~StandardDescriptors() { Restore(); }
  void Restore() {
    // The negative value marks that the descriptors are already back, so the destructor does
    // nothing after an explicit Restore.
    if (savedInput_ < 0) return;
    dup2(savedInput_, 0);
    dup2(savedOutput_, 1);
    close(savedInput_);
    close(savedOutput_);
    savedInput_ = savedOutput_ = -1;
  }

 private:
  int savedInput_;
  int savedOutput_;
};

TEST_F(StdioOnPty, FossilOpenAnswersOnUsableStandardDescriptors) {
  int16_t answer = 0;
  std::string received;
  termios during{}, after{};
  {
    // Inside this block standard output is the pty, where a failure message would mix with the
    // bytes under test. Results are therefore stored and checked after the block.
    StandardDescriptors caller(slave, slave);
    PortOpen(1, answer, 0, 0, 0, 3, 1);
    PortSendText("hi\n");
    received = Drain(master);
    tcgetattr(0, &during);
    PortClose();
    RestorePortModes();
    tcgetattr(0, &after);
  }
  EXPECT_EQ(answer, kFossilAnswered);
  EXPECT_EQ(received, "hi\n");
  EXPECT_FALSE(during.c_lflag & ICANON);
  EXPECT_EQ(after.c_lflag, cooked.c_lflag);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fds.insert(fds.end(), {ends[0], ends[1]});
  answer = 0;
  {
    // The writing end is put on input and the reading end on output, so both are open but
    // unusable, and no connection is made.
    StandardDescriptors wrongWay(ends[1], ends[0]);
    PortOpen(1, answer, 0, 0, 0, 3, 1);
  }
  EXPECT_NE(answer, kFossilAnswered);
  EXPECT_EQ(PortInputFd(), -1);
}

TEST_F(StdioOnPty, MasterClosedIsCarrierLoss) {
  StdioConnection connection(slave, slave);
  close(master);
  // Removes the second-to-last entry, the master just closed, and keeps the slave for TearDown.
  fds.erase(fds.begin() + fds.size() - 2);
  EXPECT_TRUE(connection.CarrierLost());
  EXPECT_FALSE(connection.Send("x"));
  RestorePortModes();
}

TEST_F(StdioOnPty, DroppingDtrHangsUpThePty) {
  StdioConnection connection(slave, slave);
  connection.SetDtr(false);
  char byte;
  // The fixture's slave was the only one open, and dropping DTR put another file on its number, so
  // the master now reads an error.
  EXPECT_EQ(read(master, &byte, 1), -1);  // EIO: no slave left open
  EXPECT_EQ(errno, EIO);
}

}  // namespace
