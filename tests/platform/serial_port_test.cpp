/*
 * Tests the port functions and the caller-level calls above them, mostly on a FakeConnection that
 * scripts typed input, carrier drops and sent text. Two things are kept apart throughout: whether
 * the carrier is gone, which PortCarrierLost answers, and the carrier-loss event, which input
 * checks and sends raise and ClearCarrierLoss resets. Connection, event and signal dispositions
 * are process-wide, so the fixture resets them around a test.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/hangup_signals.h"
#include "platform/run_time_fault.h"
#include "support/fake_connection.h"

namespace {

using namespace platform;

class SerialPortKit : public ::testing::Test {
 protected:
  void SetUp() override { ResetPortKit(); }
  void TearDown() override {
    ResetPortKit();
    // InstallHangupHandlers changes these for the whole process, and later tests would inherit
    // them.
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    unsetenv("COM4");
  }
  int16_t interruptLine = 0;
};

TEST_F(SerialPortKit, WithoutPortNothingIsSentReadOrLost) {
  // Port 0 means no port: calls are accepted, reads give 0, and no loss is raised.
  PortOpen(0, interruptLine, 0, 0, 0, 3, 1);
  PortSendText("hello");
  PortFlushInput();
  PortSetDtr(0);
  EXPECT_EQ(PortInputReady(), 0);
  EXPECT_EQ(PortReadByte(), 0);
  EXPECT_EQ(PortCarrierLost(), 0);
  EXPECT_EQ(PortInputFd(), -1);
  EXPECT_FALSE(PortHasBufferedInput());
  EXPECT_FALSE(CarrierLossRaised());
  PortClose();
}

// The handler sends its goodbye, which meets the lost carrier again, and ends by throwing, as the
// session end does.
int handlerRuns = 0;
void SayGoodbyeAndEnd() {
  ++handlerRuns;
  SendToCaller("goodbye");
  throw ProgramExit{0};
}

TEST_F(SerialPortKit, TheArmedHandlerRunsOnceAfterTheCallThatMetTheLostCarrier) {
  FakeConnection caller;
  SetConnection(&caller);
  InstallCarrierLossHandler(SayGoodbyeAndEnd);
  handlerRuns = 0;
  caller.DropCarrier();
  // While disarmed, the loss is met by both a send and an input check, yet the handler stays idle.
  DisarmCarrierLoss();
  SendToCaller("a");
  EXPECT_EQ(CallerInputReady(), 0);
  EXPECT_EQ(handlerRuns, 0) << "disarmed";

  ArmCarrierLoss();
  // The goodbye inside the handler meets the dead carrier too; a count of 1 shows that the nested
  // send did not start the handler again.
  EXPECT_THROW(SendToCaller("b"), ProgramExit);
  EXPECT_EQ(handlerRuns, 1) << "not re-entered by its own output";
  EXPECT_THROW(CallerInputReady(), ProgramExit);
  EXPECT_EQ(handlerRuns, 2) << "runs again once the first run has ended";
  EXPECT_THROW(RunCarrierLossHandler(), ProgramExit);
  EXPECT_EQ(handlerRuns, 3);
}

TEST_F(SerialPortKit, ReadsTypedBytesInOrderAndFlushDiscardsThem) {
  FakeConnection caller;
  SetConnection(&caller);
  // The second byte is above 127 and must come back as 0xe9, not as a negative number from a
  // signed char.
  caller.Type("A\xe9");
  ASSERT_NE(PortInputReady(), 0);
  EXPECT_EQ(PortReadByte(), 'A');
  EXPECT_EQ(PortReadByte(), 0xe9);
  // With no input left, reading gives 0 instead of waiting.
  EXPECT_EQ(PortReadByte(), 0);
  EXPECT_EQ(PortInputReady(), 0);
  caller.Type("typed ahead");
  PortFlushInput();
  EXPECT_EQ(PortInputReady(), 0);
  EXPECT_FALSE(CarrierLossRaised());
}

TEST_F(SerialPortKit, CarrierDropDuringSendRaisesTheEvent) {
  FakeConnection caller;
  // The first send uses three of the four bytes, so only "d" of the second gets through.
  caller.DropCarrierAfterSending(4);
  SetConnection(&caller);
  PortSendText("abc");
  EXPECT_FALSE(CarrierLossRaised());
  PortSendText("defgh");
  EXPECT_TRUE(CarrierLossRaised());
  EXPECT_EQ(caller.Sent(), "abcd");
  EXPECT_NE(PortCarrierLost(), 0);
}

TEST_F(SerialPortKit, InputReadyOnLostCarrierAnswersNoneAndRaisesTheEvent) {
  FakeConnection caller;
  SetConnection(&caller);
  // A byte is waiting when the carrier goes, yet the answer is no input: the loss takes
  // precedence.
  caller.Type("x");
  caller.DropCarrier();
  EXPECT_EQ(PortInputReady(), 0);
  EXPECT_TRUE(CarrierLossRaised());
  ClearCarrierLoss();
  EXPECT_FALSE(CarrierLossRaised());
}

TEST_F(SerialPortKit, CarrierTestAloneDoesNotRaiseTheEvent) {
  FakeConnection caller;
  SetConnection(&caller);
  caller.DropCarrier();
  EXPECT_NE(PortCarrierLost(), 0);
  EXPECT_FALSE(CarrierLossRaised());
}

TEST_F(SerialPortKit, IdleRefreshReopensTheSameConnection) {
  FakeConnection caller;
  SetConnection(&caller);
  PortClose();
  EXPECT_EQ(caller.closeCount, 1);
  PortSendText("lost while closed");
  EXPECT_EQ(caller.Sent(), "");
  // Cleared so that the value checked afterwards must come from this PortOpen. Opening takes up
  // the connection set earlier without a new SetConnection.
  interruptLine = 0;
  PortOpen(1, interruptLine, 0, 0, 0, 3, 1);
  EXPECT_EQ(interruptLine, kFossilAnswered);
  PortSendText("back");
  EXPECT_EQ(caller.Sent(), "back");
}

TEST_F(SerialPortKit, DtrChangesReachTheConnection) {
  FakeConnection caller;
  SetConnection(&caller);
  PortSetDtr(0);
  PortSetDtr(1);
  EXPECT_EQ(caller.dtrChanges, (std::vector<bool>{false, true}));
}

TEST_F(SerialPortKit, HangupSignalsAreCarrierLossThatStays) {
  for (int signalNumber : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    // A loss caused by a signal outlasts ClearCarrierLoss, so the second signal needs a full reset
    // to start from a live carrier.
    ResetPortKit();
    FakeConnection caller;
    SetConnection(&caller);
    caller.Type("key");
    InstallHangupHandlers();
    // A signal raised in its own thread is handled before raise returns, so the result can be
    // checked at once.
    raise(signalNumber);
    EXPECT_TRUE(CarrierLossRaised());
    // This resets the event alone; the carrier still counts as lost, and the next input check
    // raises the event again.
    ClearCarrierLoss();
    EXPECT_NE(PortCarrierLost(), 0);
    EXPECT_EQ(PortInputReady(), 0);
    EXPECT_TRUE(CarrierLossRaised());
    ClearCarrierLoss();
    PortSendText("goodbye");
    EXPECT_EQ(caller.Sent(), "");
    EXPECT_TRUE(CarrierLossRaised());
  }
}

TEST_F(SerialPortKit, BrokenPipeIsAnErrorNotASignal) {
  InstallHangupHandlers();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Without a reader the write fails with EPIPE. Under the default disposition SIGPIPE would end
  // the test process here.
  close(ends[0]);
  EXPECT_EQ(write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);
}

TEST_F(SerialPortKit, DirectPortThatCannotBeOpenedIsDeviceUnavailable) {
  // A regular file can be opened but is not a terminal, so the two devices fail at different
  // points and must still give the same fault.
  char regularFile[] = "/tmp/tavoli_not_a_tty_XXXXXX";
  int fd = mkstemp(regularFile);
  ASSERT_GE(fd, 0);
  close(fd);
  for (std::string device : {std::string("/nonexistent/ttyUSB9"), std::string(regularFile)}) {
    SCOPED_TRACE(device);
    setenv("COM4", device.c_str(), 1);
    try {
      PortOpen(4, interruptLine, 0, 0, 0, 3, 0);
      ADD_FAILURE() << "no fault";
    } catch (const RunTimeFault& fault) {
      EXPECT_EQ(fault.errorNumber, kDeviceUnavailable);
      EXPECT_EQ(fault.checkpoint, 9907);
    }
    EXPECT_EQ(PortInputFd(), -1);
  }
  unlink(regularFile);
}

}  // namespace
