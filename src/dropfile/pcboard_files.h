// The PCBoard files: PCBOARD.SYS, USERS.SYS, the users file and the caller log.
#pragma once

// The write-back of the two PCBoard families (the readers are declared in drop_files.h).
void WritePcboardSys();
void WriteUsersSys();
