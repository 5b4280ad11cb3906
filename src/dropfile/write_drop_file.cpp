#include "dropfile/drop_files.h"
#include "dropfile/pcboard_files.h"
#include "dropfile/session_record.h"
#include "screen/status_line.h"

bool WriteDropFile() {
  void (*writer)() = nullptr;
  switch (Session().dropFileType) {
    case 1:
      writer = WritePcboardSys;
      break;
    case 2:
      writer = WriteUsersSys;
      break;
    case 3:
      writer = WriteDoorSys;
      break;
    case 4:
      writer = WriteCallInfo;
      break;
    case 6:
      writer = WriteDorinfo;
      break;
    case 7:
      writer = WriteSfDoors;
      break;
    case 8:
      writer = WriteUserInfo;
      break;
    case 10:
      writer = WriteTriBbs;
      break;
    case 5:
    case 9:
      return true;  // GTUSER.BBS is not written back
    default:
      return false;
  }
  // The minutes written back are those of this moment, not of the last status-line refresh.
  RecomputeTimeCounters();
  writer();
  return true;
}
