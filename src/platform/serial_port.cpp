#include "platform/serial_port.h"

#include <unistd.h>

#include <memory>

#include "platform/control_sequence_filter.h"
#include "platform/hangup_signals.h"
#include "platform/run_time_fault.h"
#include "platform/send_wait.h"
#include "platform/serial_device.h"
#include "platform/stdio_connection.h"
#include "platform/telnet_connection.h"
#include "platform/terminal_modes.h"
#include "platform/utf8_connection.h"

namespace platform {
namespace {

constexpr int16_t kStartUpCheckpoint = 9907;

std::unique_ptr<Connection> ownedConnection;
Connection* testConnection = nullptr;
Connection* openConnection = nullptr;

CarrierLossHandler carrierLossHandler = nullptr;
bool carrierLossArmed = false;
bool handlingCarrierLoss = false;
bool holdingOutput = false;
std::string heldOutput;
ControlSequenceFilter callerSequences;

// What the last wait saw on the connection, until it is read or its carrier checked.
short waitEvents = -1;

int callerDescriptor = -1;
bool telnetOnSockets = true;
bool telnetNegotiation = true;
bool callerUtf8 = false;
TelnetProtocol telnetSession;

void CloseOpenConnection() {
  waitEvents = -1;
  if (openConnection) openConnection->Close();
  openConnection = nullptr;
  ownedConnection.reset();
}

std::unique_ptr<Connection> CallerConnection(int inputFd, int outputFd) {
  std::unique_ptr<Connection> caller = std::make_unique<StdioConnection>(inputFd, outputFd);
  if (telnetOnSockets && IsTcpSocket(inputFd) && IsTcpSocket(outputFd)) {
    caller =
        std::make_unique<TelnetConnection>(std::move(caller), telnetSession, telnetNegotiation);
  }
  return caller;
}

}  // namespace

void PortOpen(int16_t port, int16_t& interruptLine, int16_t /*dataBits*/, int16_t /*parity*/,
              int32_t /*speed*/, int16_t flowControl, int16_t fossil) {
  CloseOpenConnection();
  if (port == 0) return;
  if (testConnection) {
    openConnection = testConnection;
    if (fossil) interruptLine = kFossilAnswered;
    return;
  }
  if (fossil) {
    int inputFd = callerDescriptor >= 0 ? callerDescriptor : STDIN_FILENO;
    int outputFd = callerDescriptor >= 0 ? callerDescriptor : STDOUT_FILENO;
    if (!StdioConnection::Usable(inputFd, outputFd)) {
      interruptLine = 0;
      return;
    }
    ownedConnection = CallerConnection(inputFd, outputFd);
    interruptLine = kFossilAnswered;
  } else {
    ownedConnection = SerialDevice::Open(port, flowControl);
    if (!ownedConnection) Fault(kDeviceUnavailable, kStartUpCheckpoint);
  }
  if (callerUtf8) ownedConnection = std::make_unique<Utf8Connection>(std::move(ownedConnection));
  openConnection = ownedConnection.get();
}

void PortClose() { CloseOpenConnection(); }

void PortFlushInput() {
  callerSequences.Reset();
  waitEvents = -1;
  if (openConnection) openConnection->FlushInput();
}

int16_t PortInputReady() {
  waitEvents = -1;
  if (!openConnection) return 0;
  if (!HangupSignalled()) {
    if (openConnection->InputReady()) return 1;
    if (!openConnection->CarrierLost()) return 0;
  }
  RaiseCarrierLoss();
  return 0;
}

int16_t PortReadByte() {
  waitEvents = -1;
  return openConnection ? openConnection->ReadByte() : 0;
}

void PortSendText(std::string_view text) {
  if (!openConnection) return;
  if (HangupSignalled() || !openConnection->Send(text)) RaiseCarrierLoss();
}

int16_t PortCarrierLost() {
  if (!openConnection) return 0;
  const short seen = waitEvents;
  waitEvents = -1;
  return HangupSignalled() || openConnection->CarrierLostAfterWait(seen) ? 1 : 0;
}

void PortSetDtr(int16_t on) {
  if (openConnection) openConnection->SetDtr(on != 0);
}

int PortInputFd() { return openConnection ? openConnection->InputFd() : -1; }

bool PortHasBufferedInput() { return openConnection && openConnection->HasBufferedInput(); }

bool PortHangupWakesWait() { return openConnection && openConnection->HangupWakesWait(); }

void PortTakeWaitEvents(short events) { waitEvents = events; }

void InstallCarrierLossHandler(CarrierLossHandler handler) { carrierLossHandler = handler; }

void ArmCarrierLoss() { carrierLossArmed = true; }

void DisarmCarrierLoss() { carrierLossArmed = false; }

bool CarrierLossArmed() { return carrierLossArmed; }

void RunCarrierLossHandler() {
  if (handlingCarrierLoss || !carrierLossHandler) return;
  // Cleared however the handler ends: the session end leaves it by throwing ProgramExit.
  struct Running {
    Running() { handlingCarrierLoss = true; }
    ~Running() { handlingCarrierLoss = false; }
  } running;
  holdingOutput = false;
  heldOutput.clear();
  carrierLossHandler();
}

void SendToCaller(std::string_view text) {
  if (holdingOutput && !HangupSignalled()) {
    heldOutput.append(text);
    return;
  }
  PortSendText(text);
  if (carrierLossArmed && CarrierLossRaised()) RunCarrierLossHandler();
}

int16_t CallerInputReady() {
  int16_t ready = PortInputReady();
  if (carrierLossArmed && CarrierLossRaised()) RunCarrierLossHandler();
  return ready;
}

int16_t ReadCallerKey() {
  for (int read = 0; read < kSequenceBytesPerRead; ++read) {
    int16_t byte = PortReadByte();
    if (byte == 0 || callerSequences.IsKey(static_cast<uint8_t>(byte))) return byte;
  }
  return 0;
}

void HoldOutput() { holdingOutput = true; }

void SendHeldOutput() {
  holdingOutput = false;
  if (heldOutput.empty()) return;
  std::string text;
  text.swap(heldOutput);
  SendToCaller(text);
}

void RestorePortModes() { RestoreAllTerminalModes(); }

void SetCallerDescriptor(int fd) { callerDescriptor = fd; }

void SetTelnetOnSockets(bool on) { telnetOnSockets = on; }

void SetTelnetNegotiation(bool on) { telnetNegotiation = on; }

void SetCallerUtf8(bool utf8) {
  bool wrap = utf8 && !callerUtf8 && ownedConnection && openConnection == ownedConnection.get();
  callerUtf8 = utf8;
  if (!wrap) return;
  ownedConnection = std::make_unique<Utf8Connection>(std::move(ownedConnection));
  openConnection = ownedConnection.get();
}

bool CallerUtf8() { return callerUtf8; }

// A test connection that is replaced is only forgotten: it may already be gone.
void SetConnection(Connection* connection) {
  if (openConnection != testConnection) CloseOpenConnection();
  ownedConnection.reset();
  waitEvents = -1;
  testConnection = connection;
  openConnection = connection;
}

void ResetPortKit() {
  SetConnection(nullptr);
  carrierLossHandler = nullptr;
  carrierLossArmed = false;
  handlingCarrierLoss = false;
  holdingOutput = false;
  heldOutput.clear();
  callerSequences.Reset();
  InstallSendStallCheck(nullptr);
  ClearCarrierLoss();
  ForgetHangupSignal();
  callerDescriptor = -1;
  telnetOnSockets = true;
  telnetNegotiation = true;
  callerUtf8 = false;
  telnetSession = TelnetProtocol();
}

}  // namespace platform
