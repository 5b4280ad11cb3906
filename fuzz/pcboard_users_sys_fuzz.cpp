// USERS.SYS: the reader on any bytes, with a good PCBOARD.SYS, PCBOARD.DAT and users file
// beside it, then the writer on what it accepted.
#include "dropfile/drop_files.h"
#include "dropfile/pcboard_files.h"
#include "pcboard_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcboard_fuzzing::ResetNode("USERS.SYS");
  pcboard_fuzzing::Put("USERS.SYS", data, size);
  pcboard_fuzzing::ReadAndWriteBack(ReadUsersSys, WriteUsersSys, "USERS.SYS");
  return 0;
}
