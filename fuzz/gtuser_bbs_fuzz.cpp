// GTUSER.BBS: the reader on any bytes in memory (nothing is written back).
#include "text_drop_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::RunTextFormat(DropFileType::kGtUserBbs, data, size);
  return 0;
}
