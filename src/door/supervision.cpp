#include "door/supervision.h"

#include "door/session_end.h"
#include "door/session_log.h"
#include "dropfile/session_record.h"
#include "platform/clock.h"
#include "platform/dos_text.h"
#include "platform/input_wait.h"
#include "platform/serial_port.h"
#include "platform/text_screen.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"

namespace {

bool InRefreshWindow(int32_t idle) {
  return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

void RefreshIdlePort() {
  // A caller who has gone is let go now, not after the refresh's pause.
  if (platform::PortCarrierLost() != 0) platform::RunCarrierLossHandler();
  platform::DisarmCarrierLoss();
  platform::PortClose();
  OpenCallerPort();
  // The two seconds of the refresh are spent with the port open again and the event armed,
  // so that a caller who hangs up meanwhile cuts them short instead of waiting them out.
  platform::ArmCarrierLoss();
  platform::Pause(2);
  if (platform::PortCarrierLost() == 0) {
    Session().localMode = 0;
  } else {
    platform::RunCarrierLossHandler();
  }
}

}  // namespace

void OpenCallerPort() {
  SessionRecord& session = Session();
  if (session.useFossil == 1) {
    platform::PortOpen(session.comPort, session.fossilStatus, 0, 0, 0, 3, 1);
    if (session.fossilStatus != platform::kFossilAnswered) {
      ClearScreen(0);
      PrintText("Fossil driver not initialized!", 12, 0, 1, 0, 10, 1, 1, 1, 0, 0);
      NoteSessionEnd("no connection");
      LogFailure("the caller's connection on standard input and output cannot be used");
      platform::Pause(5);
      EndSession("Y");
    }
  } else {
    platform::PortOpen(session.comPort, session.irqNumber, 0, 0, 0, 3, 0);
  }
}

void CheckTime(int32_t& lastKeyTime) {
  SessionRecord& session = Session();
  if (lastKeyTime < 1) lastKeyTime = platform::SecondsSinceMidnight();
  int32_t idle = platform::SecondsBetween(lastKeyTime, platform::SecondsSinceMidnight());
  if (session.keyboardTimeoutSeconds < 60) session.keyboardTimeoutSeconds = 300;
  int16_t timeout = session.keyboardTimeoutSeconds;

  if (idle > timeout) {
    NewLine(2);
    PrintText("Keyboard timeout after" + platform::SignedNumber(timeout / 60) + "." +
                  std::to_string((timeout % 60) * 100 / 60) + " minutes . . .",
              12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
    platform::Pause(3);
    NoteSessionEnd("keyboard time-out");
    EndSession("Y");
  }
  if (session.minutesLeft < 2) {
    NewLine(1);
    PrintText("Sorry, but your time has expired!", 12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
    NoteSessionEnd("time limit");
    EndSession("Y");
  }
  platform::Screen().SetCursor(session.cursorRow, session.cursorColumn);
  if (InRefreshWindow(idle) && (session.localMode == 0 || session.connectSpeed != "LOCAL")) {
    RefreshIdlePort();
  }
}

void HandleCarrierLoss() {
  SessionRecord& session = Session();
  if (session.exitOnCarrierLoss == 0) {
    session.carrierLost = 1;
    session.localMode = 1;
    platform::PortClose();
    return;
  }
  if (session.screenDisplay == -1) {
    ClearScreen(0);
    platform::Screen().SetAttribute(0x0C);
    WriteLocal(10, 20, "Carrier lost ...");
    platform::Screen().SetAttribute(0x0B);
    WriteLocal(0, 0, " Loading " + session.bbsName + "\r\n");
  }
  NoteSessionEnd("hang-up");
  EndSession("N");
}
