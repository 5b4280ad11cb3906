// The PCBoard writers, run by WriteDropFile at the end of the session. Each stores the caller's
// record in the users file, then PCBOARD.SYS (with the caller log at a log-off) and, for
// USERS.SYS sessions, USERS.SYS. Every file is checked before the first one changes, so a
// failure faults with the writer's checkpoint and leaves all of them as they were.
#pragma once

void WritePcboardSys();
void WriteUsersSys();
