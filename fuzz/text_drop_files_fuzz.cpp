// Every line-oriented reader and writer through the drop file on the same bytes, so that one
// format's file meets the others: what the files give is what the same code gives in memory.
#include "text_drop_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const DropFileKind& kind : DropFileKinds()) {
    if (kind.text != nullptr) fuzzing::RunThroughFiles(kind, data, size);
  }
  return 0;
}
