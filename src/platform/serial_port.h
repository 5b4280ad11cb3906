// The serial-port kit: the eight operations the door calls, over interchangeable connections:
// none (port 0 or a local session), the BBS's standard input and output ("/FD"), or a serial
// device driven directly. Reads never block; writes go out whole and in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/connection.h"

namespace platform {

// FOSSIL mode: the driver's answer written into the interrupt-line variable when standard
// input and output are usable.
inline constexpr int16_t kFossilAnswered = 6484;

// Port 0 opens nothing. With fossil set the connection is standard input and output, and
// interruptLine receives kFossilAnswered when both are usable (0 otherwise). Without it the port
// is the serial device of port n (COMn, else /dev/ttySn-1); one that cannot be opened is the
// run-time fault 68 (Device unavailable) at checkpoint 9907. Data bits, parity and speed 0 (all
// the door passes) leave the line as the BBS set it; other values are not supported and are
// ignored. Flow control: 1 XON/XOFF, 2 RTS/CTS, 3 both. An open port is closed first.
void PortOpen(int16_t port, int16_t& interruptLine, int16_t dataBits, int16_t parity, int32_t speed,
              int16_t flowControl, int16_t fossil);
void PortClose();
void PortFlushInput();
int16_t PortInputReady();
int16_t PortReadByte();
void PortSendText(std::string_view text);
// Whether the caller is gone: a hang-up signal, or the open connection's own answer (end of
// file, an error, a hang-up, the DCD line off). Everything that asks this asks here.
int16_t PortCarrierLost();
void PortSetDtr(int16_t on);

// The kit raises the carrier-loss event (hangup_signals.h) when it meets a lost carrier in send
// or input-ready; SendToCaller and CallerInputReady look at it after each call. A hang-up
// signal stays in force after ClearCarrierLoss: from then on PortCarrierLost answers nonzero,
// PortInputReady 0, and PortSendText sends nothing and raises the event again.

// The door's carrier-loss handler, installed once at start-up. While the event is armed,
// SendToCaller and CallerInputReady run it as soon as the kit has raised the event.
using CarrierLossHandler = void (*)();
void InstallCarrierLossHandler(CarrierLossHandler handler);
void ArmCarrierLoss();
void DisarmCarrierLoss();
bool CarrierLossArmed();
// Runs the handler now, armed or not; nothing while it is already running (the session end it
// leads to sends output, which meets the lost carrier again) or when none is installed.
void RunCarrierLossHandler();
// PortSendText and PortInputReady, each followed by the armed handler when the event is raised.
void SendToCaller(std::string_view text);
int16_t CallerInputReady();
// The next byte the caller typed that is a key, or 0: the control sequences that the caller's
// terminal sends on its own (ControlSequenceFilter) are read past and dropped, at most
// kSequenceBytesPerRead bytes a call. The filter's state follows the stream from call to call;
// PortFlushInput starts it afresh.
inline constexpr int kSequenceBytesPerRead = 64;
int16_t ReadCallerKey();
// From now on SendToCaller keeps what it is given, until SendHeldOutput sends it all in one
// piece (a page of a screen file and the prompt after it go out in one write). Every wait sends
// it first; the carrier-loss handler forgets it.
void HoldOutput();
void SendHeldOutput();

// A descriptor that becomes readable when a byte (or a hang-up) waits, or -1.
int PortInputFd();
// True when the kit already holds received bytes (then there is nothing to wait for).
bool PortHasBufferedInput();
// True when the open connection's hang-up wakes a wait on PortInputFd().
bool PortHangupWakesWait();
// What a wait's poll() has just seen on PortInputFd() (POLLIN | POLLRDHUP asked), or -1, for
// the carrier check that follows it, unless the connection is read first
// (Connection::CarrierLostAfterWait).
void PortTakeWaitEvents(short events);

// Puts back the terminal modes that the kit changed (called on every way out).
void RestorePortModes();

// How the caller's connection is built at every PortOpen in FOSSIL mode, kept for the session.
// The caller is on fd (an inherited socket the BBS handed over), or on standard input and
// output for -1. On a TCP socket the kit speaks telnet unless telnet is off; the telnet
// session (its negotiated options and the client's window size) outlives every re-open.
void SetCallerDescriptor(int fd);
void SetTelnetOnSockets(bool on);
// Off: the door does not open a telnet negotiation of its own (the BBS that handed the socket
// over has negotiated with the client); it still answers the telnet commands that arrive.
void SetTelnetNegotiation(bool on);
// The caller's terminal speaks UTF-8: what is sent goes out as UTF-8 and what arrives becomes
// code page 437, from the connection open now on (test connections only keep the flag).
void SetCallerUtf8(bool utf8);
bool CallerUtf8();

// Makes connection the open port (tests replace the connection so); nullptr leaves the kit
// without a port. While one is set, PortOpen re-opens it instead of a real connection, and
// PortClose leaves it set.
void SetConnection(Connection* connection);
// Leaves the kit without a port (closing a real one, forgetting a test connection), disarms and
// forgets the carrier-loss event, its handler and any hang-up signal (tests).
void ResetPortKit();

}  // namespace platform
