// A question set played from a question file of any bytes, by a caller who answers every
// question with the key the input's first byte picks: the set ends (a file cut short is the
// read-past-the-end fault, nothing else), and no more points are given than questions shown.
#include <cstdlib>
#include <fstream>
#include <string>

#include "dropfile/session_record.h"
#include "game/question_set.h"
#include "platform/local_display.h"
#include "platform/run_time_fault.h"
#include "platform/serial_port.h"
#include "support/fake_clock.h"
#include "support/fake_connection.h"
#include "support/fake_display.h"
#include "support/remote_caller_record.h"
#include "text_drop_file_fuzzing.h"

namespace {

constexpr char kKeys[] = {'A', 'B', 'C', 'D', 'Q', 'a', 'x'};

size_t Count(const std::string& text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string path = fuzzing::Directory() + "/QUEST.DAT";
  static FakeClock clock;
  static FakeDisplay keyboard;
  FakeConnection caller;
  caller.Answer("uit: ", std::string(1, kKeys[data[0] % sizeof kKeys]));
  clock.Set(12, 0, 0);
  platform::SetClock(&clock);
  platform::SetConnection(&caller);
  platform::SetDisplay(&keyboard);
  std::ofstream(path, std::ios::binary)
      << std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  StartRemoteCallerRecord();
  try {
    PlayQuestionSet(path);
  } catch (const RunTimeFault& fault) {
    if (fault.errorNumber != kInputPastEnd) std::abort();
  }
  const int32_t score = Session().totalScore;
  if (score < 0 || static_cast<size_t>(score) > Count(caller.Sent(), "uit: ")) std::abort();
  platform::SetConnection(nullptr);
  return 0;
}
