// SFDOORS.DAT: the reader on any bytes, then the writer on what it accepted.
#include "dropfile/drop_files.h"
#include "text_drop_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::RunTextFormat({"SFDOORS.DAT", ReadSfDoors, WriteSfDoors, 32, 33}, data, size);
  return 0;
}
