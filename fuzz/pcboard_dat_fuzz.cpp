// PCBOARD.DAT: the PCBOARD.SYS reader with any text as the BBS's configuration; "%NODE%" in
// the input stands for the node's directory, so that seeds can name its users file. The paths
// may name any file of the system, so nothing is written back.
#include <string>

#include "dropfile/drop_files.h"
#include "pcboard_fuzzing.h"
#include "platform/run_time_fault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pcboard_fuzzing::ResetNode("PCBOARD.SYS");
  std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = text.find("%NODE%"); at != std::string::npos; at = text.find("%NODE%", at)) {
    text.replace(at, 6, pcboard_fuzzing::Node());
    at += pcboard_fuzzing::Node().size();
  }
  pcboard_fuzzing::Put("PCBOARD.DAT", text);
  try {
    ReadDropFile(DropFileType::kPcboardSys);
  } catch (const RunTimeFault&) {
  } catch (const ProgramExit&) {
  }
  return 0;
}
