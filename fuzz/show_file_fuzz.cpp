// ShowFile on a screen file of any bytes, for a caller who answers every "Press (ENTER)" with
// ENTER: it ends, and the caller receives every line of the file, in order.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "door/show_file.h"
#include "dropfile/session_record.h"
#include "platform/dos_files.h"
#include "platform/local_display.h"
#include "platform/serial_port.h"
#include "support/fake_clock.h"
#include "support/fake_connection.h"
#include "support/fake_display.h"
#include "support/remote_caller_record.h"
#include "text_drop_file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzing::Directory() + "/SCREEN.DAT";
  static FakeClock clock;
  static FakeDisplay keyboard;
  FakeConnection caller;
  caller.Answer("to Continue", "\r");
  clock.Set(12, 0, 0);
  platform::SetClock(&clock);
  platform::SetConnection(&caller);
  platform::SetDisplay(&keyboard);
  const std::string contents(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << contents;
  StartRemoteCallerRecord();
  ShowFile(path, 1);
  const std::string& sent = caller.Sent();
  size_t from = 0;
  for (const std::string& line : platform::SplitLines(contents)) {
    size_t found = sent.find(line, from);
    if (found == std::string::npos) std::abort();
    from = found + line.size();
  }
  platform::SetConnection(nullptr);
  return 0;
}
