#include "platform/input_wait.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/hangup_signals.h"
#include "platform/local_display.h"
#include "platform/send_wait.h"
#include "platform/serial_port.h"
#include "platform/stdio_connection.h"
#include "support/fake_connection.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

class RecordingClock : public Clock {
 public:
  LocalTime Now() override { return {}; }
  void Sleep(std::chrono::milliseconds duration) override { sleeps.push_back(duration); }
  std::vector<std::chrono::milliseconds> sleeps;
};

class KeyboardOnFd : public LocalDisplay {
 public:
  explicit KeyboardOnFd(int fd) : fd_(fd) {}
  void Refresh() override {}
  std::string ReadKey() override { return {}; }
  int KeyboardFd() const override { return fd_; }
  void Suspend() override {}
  void Resume() override {}
  bool Attached() const override { return true; }

 private:
  int fd_;
};

class InputWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortKit();
    SetClock(&clock);
  }
  void TearDown() override {
    ResetPortKit();
    SetClock(nullptr);
    SetDisplay(nullptr);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    for (int fd : fds) close(fd);
  }
  // Waits with a tick far longer than any test may take; returns how long it really waited.
  std::chrono::steady_clock::duration TimedWait() {
    auto start = std::chrono::steady_clock::now();
    WaitForInput(10s);
    return std::chrono::steady_clock::now() - start;
  }
  // The caller's connection on one end of a socket pair; returns the BBS's end.
  int ConnectCallerOnSocket() {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fds.assign(pair, pair + 2);
    socketCaller = std::make_unique<StdioConnection>(pair[0], pair[0]);
    SetConnection(socketCaller.get());
    return pair[1];
  }
  RecordingClock clock;
  std::vector<int> fds;
  std::unique_ptr<StdioConnection> socketCaller;
};

TEST_F(InputWait, WithNothingToWatchItSleepsOneTickOnTheClock) {
  WaitForInput(50ms);
  EXPECT_EQ(clock.sleeps, (std::vector<std::chrono::milliseconds>{50ms}));
}

TEST_F(InputWait, BytesAlreadyHeldByTheKitNeedNoWait) {
  FakeConnection caller;
  SetConnection(&caller);
  caller.Type("x");
  WaitForInput(50ms);
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(InputWait, CallerByteEndsTheWait) {
  const int bbsEnd = ConnectCallerOnSocket();
  std::thread bbs([&] {
    std::this_thread::sleep_for(20ms);
    (void)!write(bbsEnd, "k", 1);
  });
  EXPECT_LT(TimedWait(), 5s);
  bbs.join();
  EXPECT_TRUE(clock.sleeps.empty());
}

// The carrier check straight after a wait goes by what the wait saw: the byte is read in and
// an orderly close behind it is the caller's hang-up. Once the connection has been read, what
// the wait saw is out of date: a check then asks again (and does not block in read()).
TEST_F(InputWait, TheCarrierCheckAfterAWaitGoesByWhatTheWaitSaw) {
  const int bbsEnd = ConnectCallerOnSocket();
  ASSERT_EQ(write(bbsEnd, "k", 1), 1);
  EXPECT_TRUE(WaitForInput(10s));
  EXPECT_EQ(PortCarrierLost(), 0);
  EXPECT_TRUE(PortHasBufferedInput());
  EXPECT_EQ(PortReadByte(), 'k');

  ASSERT_EQ(write(bbsEnd, "j", 1), 1);
  EXPECT_TRUE(WaitForInput(10s));
  EXPECT_EQ(PortReadByte(), 'j');
  auto check = std::async(std::launch::async, [] { return PortCarrierLost(); });
  if (check.wait_for(2s) != std::future_status::ready) {
    ADD_FAILURE() << "the carrier check read a connection that had nothing";
    (void)!write(bbsEnd, "x", 1);
  }
  EXPECT_EQ(check.get(), 0);

  ASSERT_EQ(write(bbsEnd, "q", 1), 1);
  ASSERT_EQ(shutdown(bbsEnd, SHUT_WR), 0);
  EXPECT_TRUE(WaitForInput(10s));
  EXPECT_EQ(PortCarrierLost(), 1);
}

TEST_F(InputWait, LocalKeyEndsTheWaitAndADeadKeyboardDoesNotSpin) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  fds.assign(keys, keys + 2);
  KeyboardOnFd keyboard(keys[0]);
  SetDisplay(&keyboard);
  ASSERT_EQ(write(keys[1], "a", 1), 1);
  EXPECT_LT(TimedWait(), 5s);
  EXPECT_TRUE(clock.sleeps.empty());

  char key;
  ASSERT_EQ(read(keys[0], &key, 1), 1);
  close(keys[1]);
  fds.pop_back();
  WaitForInput(40ms);
  EXPECT_EQ(clock.sleeps, (std::vector<std::chrono::milliseconds>{40ms}));
}

TEST_F(InputWait, HangupSignalEndsTheWait) {
  ConnectCallerOnSocket();
  InstallHangupHandlers();
  pthread_t waiting = pthread_self();
  std::thread bbs([&] {
    std::this_thread::sleep_for(20ms);
    pthread_kill(waiting, SIGHUP);
  });
  EXPECT_LT(TimedWait(), 5s);
  bbs.join();
  EXPECT_TRUE(CarrierLossRaised());
}

// The caller's connection on a socket; the signal lands the first time a wait asks for the
// descriptor to watch: after the wait's last look at the hang-up state, before its poll().
class SignalledWhileLooking : public StdioConnection {
 public:
  explicit SignalledWhileLooking(int fd) : StdioConnection(fd, fd) {}
  int InputFd() const override {
    if (!raised_) {
      raised_ = true;
      raise(SIGTERM);
    }
    return StdioConnection::InputFd();
  }

 private:
  mutable bool raised_ = false;
};

TEST_F(InputWait, AHangupSignalJustBeforeAWaitEndsItAtOnce) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
  fds.assign(pair, pair + 2);
  auto timed = [](auto wait) {
    auto start = std::chrono::steady_clock::now();
    wait();
    return std::chrono::steady_clock::now() - start;
  };
  struct Case {
    const char* name;
    std::function<void(int fd)> wait;
  };
  const Case cases[] = {
      {"the input loop's wait", [](int) { WaitForInput(10s); }},
      {"the probe's wait for the caller", [](int) { WaitForCaller(10s); }},
      {"a pause", [](int) { Pause(10); }},
      {"a send that the caller does not take",
       [](int fd) {
         // The socket is full; the signal lands before the wait for room.
         SendWait wait;
         raise(SIGTERM);
         wait.Wait(fd);
       }},
      {"a sleep on the real clock",
       [](int) {
         SetClock(nullptr);
         raise(SIGTERM);
         CurrentClock().SleepUntilReadable(10s, HangupWakeFd());
       }},
  };
  std::string filler(4096, 'x');
  while (write(pair[0], filler.data(), filler.size()) > 0) {
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPortKit();
    SetClock(&clock);
    InstallHangupHandlers();
    SignalledWhileLooking caller(pair[0]);
    SetConnection(&caller);
    ArmCarrierLoss();
    EXPECT_LT(timed([&] { c.wait(pair[0]); }), 1s);
    EXPECT_TRUE(HangupSignalled());
  }
  SetClock(&clock);
}

TEST_F(InputWait, PauseIsCutShortOnlyByACallerWhoHasGoneWhileTheEventIsArmed) {
  struct Case {
    const char* name;
    bool armed;
    bool carrierDropped;
    bool fullLength;
  };
  for (const Case& c :
       {Case{"caller still there", true, false, true}, Case{"caller gone", true, true, false},
        Case{"the log-off's own hang-up (event disarmed)", false, true, true}}) {
    SCOPED_TRACE(c.name);
    ResetPortKit();
    clock.sleeps.clear();
    FakeConnection line;
    SetConnection(&line);
    if (c.carrierDropped) line.DropCarrier();
    c.armed ? ArmCarrierLoss() : DisarmCarrierLoss();
    Pause(10);
    std::chrono::milliseconds slept{0};
    for (std::chrono::milliseconds sleep : clock.sleeps) slept += sleep;
    // Ten counted seconds are 180 ticks of 1/18.2 s: 9.89 s.
    EXPECT_EQ(slept, c.fullLength ? 9890ms : 0ms);
    SetConnection(nullptr);
  }
}

}  // namespace
