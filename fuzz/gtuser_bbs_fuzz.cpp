// GTUSER.BBS: the reader on any bytes (nothing is written back).
#include "dropfile/drop_files.h"
#include "text_drop_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::RunTextFormat({"GTUSER.BBS", ReadGtUser, nullptr, 0, 0}, data, size);
  return 0;
}
