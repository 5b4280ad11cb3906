// PCBOARD.SYS: the reader on any bytes, with a good PCBOARD.DAT and users file beside it, then
// the writer on what it accepted.
#include "dropfile/drop_files.h"
#include "dropfile/pcboard_files.h"
#include "pcboard_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcboard_fuzzing::ResetNode("PCBOARD.SYS");
  pcboard_fuzzing::Put("PCBOARD.SYS", data, size);
  pcboard_fuzzing::ReadAndWriteBack(ReadPcboardSys, WritePcboardSys, "PCBOARD.SYS");
  return 0;
}
