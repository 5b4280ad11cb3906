// The readers of the nine drop-file families and the write-back at the end of the session.
// Each reader takes dropFilePath and the configuration fields from Session() and fills it.
#pragma once

void ReadPcboardSys();
void ReadUsersSys();
void ReadDoorSys();
void ReadCallInfo();
void ReadDorinfo();
void ReadSfDoors();
void ReadUserInfo();
void ReadGtUser();
void ReadTriBbs();

// The writers of the line-oriented families: each rewrites dropFilePath whole from Session().
void WriteDoorSys();
void WriteCallInfo();
void WriteDorinfo();
void WriteSfDoors();
void WriteUserInfo();
void WriteTriBbs();

// Runs the writer for dropFileType. GTUSER.BBS (9) and the unused kind 5 are not written back
// and need nothing; returns false for any other kind without a writer (0 and unknown values).
bool WriteDropFile();
