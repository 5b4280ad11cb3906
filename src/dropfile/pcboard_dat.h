// PCBOARD.DAT, the BBS's configuration: where the users file and the caller log are, the
// exit-after-caller setting and record locking.
#pragma once

#include <string>
#include <vector>

#include "dropfile/session_record.h"

// The door reads this many lines; a shorter file is a read past its end.
constexpr size_t kPcboardDatLines = 119;

// usersFilePath (line 29), callerLogPath (line 30), sysopNextFlag "X" when it is empty and
// line 78 holds -1, recordLocking (line 90 exactly "-1").
void TakePcboardDatLines(const std::vector<std::string>& lines, SessionRecord& session);

// Finds PCBOARD.DAT for the session's drop file (PCBDAT or beside the drop file) and takes its
// lines. Faults at checkpoint 60.
void ReadPcboardDat(SessionRecord& session);
