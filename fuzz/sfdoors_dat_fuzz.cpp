// SFDOORS.DAT: the reader on any bytes in memory, then the writer and the reader again.
#include "text_drop_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::RunTextFormat(DropFileType::kSfDoorsDat, data, size);
  return 0;
}
