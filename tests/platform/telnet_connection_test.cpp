#include "platform/telnet_connection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "platform/hangup_signals.h"
#include "platform/serial_port.h"
#include "platform/stdio_connection.h"
#include "platform/utf8_connection.h"
#include "support/fake_connection.h"

namespace {

using namespace platform;
using namespace platform::telnet;
using namespace std::chrono_literals;

std::string Iac(uint8_t verb, uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}
std::string Iac(uint8_t command) { return {static_cast<char>(kIac), static_cast<char>(command)}; }

constexpr uint8_t kLinemode = 34;

// What has arrived on fd within the timeout (stops at the first quiet moment after data).
std::string Drain(int fd, std::chrono::milliseconds timeout = 200ms) {
  std::string received;
  pollfd entry{fd, POLLIN, 0};
  while (poll(&entry, 1, static_cast<int>(timeout.count())) > 0 && (entry.revents & POLLIN)) {
    char chunk[4096];
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) break;
    received.append(chunk, count);
    timeout = 20ms;
  }
  return received;
}

// The keys the connection gives, waiting in poll() on its descriptor as the input loop does,
// until `expected` keys have come or a second has passed.
std::string ReadKeys(Connection& connection, size_t expected) {
  std::string keys;
  auto deadline = std::chrono::steady_clock::now() + 1s;
  while (keys.size() < expected && std::chrono::steady_clock::now() < deadline) {
    while (connection.InputReady()) keys += static_cast<char>(connection.ReadByte());
    if (connection.HasBufferedInput() || keys.size() >= expected) continue;
    pollfd entry{connection.InputFd(), POLLIN, 0};
    poll(&entry, 1, 10);
  }
  return keys;
}

bool Readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 0) > 0;
}

void Write(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The door's end of a socketpair under the telnet layer; client is the other end.
class TelnetConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortKit();
    InstallHangupHandlers();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    door = pair[0];
    client = pair[1];
  }
  void TearDown() override {
    ResetPortKit();
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    close(door);
    if (client >= 0) close(client);
  }
  std::unique_ptr<Connection> Telnet() {
    return std::make_unique<TelnetConnection>(std::make_unique<StdioConnection>(door, door),
                                              protocol);
  }

  int door = -1;
  int client = -1;
  TelnetProtocol protocol;
};

TEST_F(TelnetConnectionTest, NegotiatesOnceAnswersAtOnceAndDoublesIacOnSend) {
  std::unique_ptr<Connection> connection = Telnet();
  EXPECT_EQ(Drain(client), Iac(kWill, kEcho) + Iac(kWill, kSuppressGoAhead) +
                               Iac(kDo, kSuppressGoAhead) + Iac(kDo, kNaws));
  Write(client, Iac(kDo, kEcho) + "a" + Iac(kWill, kLinemode) + std::string("\r\0", 2));
  EXPECT_EQ(ReadKeys(*connection, 2), "a\r");
  EXPECT_EQ(Drain(client), Iac(kDont, kLinemode));
  EXPECT_TRUE(protocol.DoorWill(kEcho));

  EXPECT_TRUE(
      connection->Send("\xff"
                       "x"));
  EXPECT_EQ(Drain(client),
            "\xff\xff"
            "x");

  // Re-opening the port for the same session negotiates nothing again.
  connection->Close();
  connection = Telnet();
  EXPECT_EQ(Drain(client, 50ms), "");
}

TEST_F(TelnetConnectionTest, CommandsAloneLeaveNoKeyAndNothingToWaitFor) {
  std::unique_ptr<Connection> connection = Telnet();
  Drain(client);
  Write(client, Iac(kNop) + Iac(kDo, kEcho) + Iac(kSb) + std::string(1, kNaws));
  ASSERT_TRUE(Readable(door));
  EXPECT_FALSE(connection->InputReady());
  EXPECT_FALSE(connection->HasBufferedInput());
  EXPECT_FALSE(Readable(connection->InputFd()));  // an input loop waiting in poll() sleeps
  EXPECT_EQ(connection->ReadByte(), 0);

  Write(client, std::string("\0\x50\0\x18", 4) + Iac(kSe) + "k");
  EXPECT_EQ(ReadKeys(*connection, 1), "k");
  EXPECT_EQ(protocol.ClientWindowSize(), (WindowSize{80, 24}));
}

TEST_F(TelnetConnectionTest, HangUpIsSeenAfterTheLastCommand) {
  std::unique_ptr<Connection> connection = Telnet();
  Write(client, "q" + Iac(kNop));
  close(client);
  client = -1;
  EXPECT_EQ(ReadKeys(*connection, 1), "q");
  EXPECT_FALSE(connection->InputReady());
  EXPECT_TRUE(connection->CarrierLost());
  EXPECT_EQ(connection->InputFd(), -1);
  EXPECT_FALSE(connection->Send("bye"));
}

TEST_F(TelnetConnectionTest, Utf8StandsInsideTelnet) {
  Utf8Connection connection(Telnet());
  Drain(client);
  EXPECT_TRUE(connection.Send("\xc9\xcd\xbb\x01\r\n\xff"));
  EXPECT_EQ(Drain(client), "╔═╗☺\r\n\u00a0");
  // A character split by a telnet command, a doubled IAC (no UTF-8) and an ENTER as CR LF.
  Write(client, "\xc3" + Iac(kNop) + "\xa9\xff\xff" + "\r\n" + "\xe2\x95");
  EXPECT_EQ(ReadKeys(connection, 2), "\x82\r");
  EXPECT_FALSE(connection.HasBufferedInput());  // half a character is no key
  Write(client, "\x90");
  EXPECT_EQ(ReadKeys(connection, 1), "\xcd");
}

// A text far longer than the pieces the layer converts at a time, every code in every place of
// a piece: the caller gets the text's UTF-8 as one conversion gives it; a lost carrier midway
// is reported.
TEST(Utf8LayerTest, ALongTextGoesOutAsOneConversionGivesIt) {
  std::string text;
  for (int i = 0; i < 10007; ++i) text += static_cast<char>((i * 7) % 256);
  auto fake = std::make_unique<FakeConnection>();
  FakeConnection& caller = *fake;
  Utf8Connection connection(std::move(fake));
  EXPECT_TRUE(connection.Send(text));
  EXPECT_EQ(caller.Sent(), Cp437StreamToUtf8(text));
  caller.ClearSent();
  caller.DropCarrierAfterSending(5000);
  EXPECT_FALSE(connection.Send(text));
}

TEST(TelnetLayerTest, FloodOfCommandsIsWorkedOffInBoundedTurns) {
  auto fake = std::make_unique<FakeConnection>();
  FakeConnection& caller = *fake;
  TelnetProtocol protocol;
  TelnetConnection connection(std::move(fake), protocol);
  std::string flood;
  while (flood.size() < 64 * 1024) flood += Iac(kNop);
  caller.Type(flood);
  int turns = 0;
  while (connection.HasBufferedInput() && turns < 100) {
    EXPECT_FALSE(connection.InputReady());
    ++turns;
  }
  EXPECT_GT(turns, 1);
  EXPECT_LT(turns, 100);
  caller.Type("k");
  ASSERT_TRUE(connection.InputReady());
  EXPECT_EQ(connection.ReadByte(), 'k');
}

TEST(TelnetLayerTest, FlushDropsKeysButStillAnswersTheClient) {
  auto fake = std::make_unique<FakeConnection>();
  FakeConnection& caller = *fake;
  TelnetProtocol protocol;
  TelnetConnection connection(std::move(fake), protocol);
  caller.ClearSent();
  caller.Type("abc" + Iac(kWill, kLinemode) + Iac(kSb) + std::string(1, kNaws) +
              std::string("\0\x84\0\x32", 4) + Iac(kSe) + "def");
  connection.FlushInput();
  EXPECT_FALSE(connection.InputReady());
  EXPECT_EQ(caller.Sent(), Iac(kDont, kLinemode));
  EXPECT_EQ(protocol.ClientWindowSize(), (WindowSize{132, 50}));
}

TEST(TelnetLayerTest, OnlyTcpSocketsSpeakTelnet) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int accepted = accept(listener, nullptr, nullptr);
  EXPECT_TRUE(IsTcpSocket(accepted));
  EXPECT_TRUE(IsTcpSocket(caller));

  int pair[2], ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(pipe(ends), 0);
  int udp = socket(AF_INET, SOCK_DGRAM, 0);
  EXPECT_FALSE(IsTcpSocket(pair[0]));
  EXPECT_FALSE(IsTcpSocket(ends[0]));
  EXPECT_FALSE(IsTcpSocket(udp));
  EXPECT_FALSE(IsTcpSocket(-1));
  for (int fd : {listener, caller, accepted, pair[0], pair[1], ends[0], ends[1], udp}) close(fd);
}

}  // namespace
