#include "door/terminal_detection.h"

#include "dropfile/session_record.h"
#include "platform/input_wait.h"
#include "platform/serial_port.h"

namespace {

// One request for the cursor position; true when the answer's "[" came back.
bool ProbeAnsi() {
  platform::PortFlushInput();
  platform::SendToCaller("\x1b[6n");
  platform::Pause(2);
  while (platform::CallerInputReady() != 0) {
    if (platform::PortReadByte() == '[') {
      platform::PortFlushInput();
      return true;
    }
  }
  return false;
}

}  // namespace

void DetectTerminal() {
  SessionRecord& session = Session();
  if (session.localMode == 1) {
    session.ansiDetected = -1;
    return;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (ProbeAnsi()) {
      session.ansiDetected = -1;
      return;
    }
  }
}
