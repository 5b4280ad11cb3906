// The markup printer on any text without control bytes (the door blanks them in names, and its
// own texts and question files have none), with the call's colours, place and options taken
// from the input's first bytes: what the caller receives holds only complete ESC sequences, and
// the row and column counters stay on the screen.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dropfile/name_case.h"
#include "dropfile/session_record.h"
#include "platform/serial_port.h"
#include "screen/print_text.h"
#include "support/fake_clock.h"
#include "support/fake_connection.h"

namespace {

// Every ESC opens a sequence of ESC [, digits and semicolons, and a final letter.
bool SequencesComplete(const std::string& sent) {
  for (size_t at = sent.find('\x1b'); at != std::string::npos; at = sent.find('\x1b', at + 1)) {
    if (at + 1 >= sent.size() || sent[at + 1] != '[') return false;
    size_t end = sent.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || !std::isalpha(static_cast<unsigned char>(sent[end]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FakeClock clock;
  static FakeConnection caller;
  if (size < 6) return 0;
  platform::SetClock(&clock);
  platform::SetConnection(&caller);
  caller.ClearSent();
  ResetSession();
  SessionRecord& session = Session();
  session.ansiDetected = data[0] & 1 ? -1 : 0;
  session.graphicsMode = data[0] & 2 ? -1 : 0;
  session.literalNextPrint = data[0] >> 2 & 1;
  session.cursorRow = static_cast<int16_t>(data[1] % 30);
  session.cursorColumn = static_cast<int16_t>(data[2] % 90);
  std::string text(reinterpret_cast<const char*>(data) + 6, size - 6);
  BlankControlBytes(text);
  constexpr LetterCase kCases[] = {LetterCase::kUnchanged, LetterCase::kUpper, LetterCase::kLower,
                                   LetterCase::kUnchanged};
  PrintText(text, {.foreground = static_cast<int16_t>(data[3] & 15),
                   .background = static_cast<int16_t>(data[3] >> 4 & 7),
                   .blink = (data[3] >> 7) != 0,
                   .beep = (data[4] & 1) != 0,
                   .row = static_cast<int16_t>(data[1] >> 5),
                   .column = static_cast<int16_t>(data[2] >> 4 ? (data[2] >> 1) % 85 : 0),
                   .newLine = (data[4] >> 1 & 1) != 0,
                   .centre = (data[4] >> 2 & 1) != 0,
                   .letterCase = kCases[data[4] >> 3 & 3],
                   .markup = (data[5] & 1) != 0});
  if (!SequencesComplete(caller.Sent())) std::abort();
  if (session.cursorRow < 1 || session.cursorRow > 23) std::abort();
  if (session.cursorColumn < 1 || session.cursorColumn > 80) std::abort();
  return 0;
}
