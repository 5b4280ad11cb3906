// The record as the door's tests and fuzz targets start it: a fresh record for a remote caller
// on an ANSI colour terminal, at noon with an hour left, the local display on, the cursor home.
#pragma once

#include "dropfile/session_record.h"

inline void StartRemoteCallerRecord() {
  ResetSession();
  SessionRecord& session = Session();
  session.localMode = 0;
  session.screenDisplay = -1;
  session.ansiDetected = -1;
  session.graphicsMode = -1;
  session.cursorRow = 1;
  session.cursorColumn = 1;
  session.minutesAtEntry = 60;
  session.minutesLeft = 60;
  session.startMinute = 12 * 60;
  session.exitOnCarrierLoss = 1;
  session.connectSpeed = "38400";
  session.comPort = 1;
}
