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

// Runs the writer for dropFileType. Returns false for a kind that has no writer (0, 5, 9).
bool WriteDropFile();
