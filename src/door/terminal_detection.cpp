#include "door/terminal_detection.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "dropfile/session_record.h"
#include "platform/dos_text.h"
#include "platform/hangup_signals.h"
#include "platform/input_wait.h"
#include "platform/local_display.h"
#include "platform/serial_port.h"

namespace {

using std::chrono::milliseconds;

// As long as a pause of 2 seconds (36 ticks of 1/18.2 s).
constexpr milliseconds kAnswerWait{2 * 18 * 10000 / 182};
constexpr milliseconds kCharacterSetWait{1000};
constexpr milliseconds kSlice{50};
constexpr size_t kReportRoom = 16;
// U+00A3 (the pound sign) in UTF-8: one column on a UTF-8 terminal, two on an 8-bit one, both
// on one that shows bytes 128-255 as glyphs and on one that takes 128-159 as C1 controls: both
// bytes are above 159, so neither is a control there. A probe with a byte of 128-159 would look
// like one character to a C1 terminal and could make it answer (DECID) or swallow what follows
// (DCS). The sign is narrow also where East Asian terminals draw ambiguous letters (such as é,
// or the box characters) two columns wide.
constexpr std::string_view kProbeGlyph = "\xC2\xA3";

// The terminal's cursor-position report, ESC [ row ; column R, taken byte by byte.
class CursorReport {
 public:
  void Feed(char c) {
    if (c == '[') {
      bracket_ = true;
      text_.clear();
    } else if (bracket_ && c == 'R') {
      complete_ = true;
    } else if (bracket_ && text_.size() < kReportRoom) {
      text_ += c;
    }
  }
  bool SawBracket() const { return bracket_; }
  bool Complete() const { return complete_; }
  // The column of a complete report; 0 when it has none.
  int Column() const {
    size_t semicolon = text_.rfind(';');
    if (!complete_ || semicolon == std::string::npos) return 0;
    std::string_view digits = std::string_view(text_).substr(semicolon + 1);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    return platform::LeadingDigits(digits);
  }

 private:
  bool bracket_ = false;
  bool complete_ = false;
  std::string text_;
};

// Reads the caller's bytes into report until it is complete or wait has passed. A caller who
// hangs up ends the wait too (the armed carrier-loss handler ends the session).
void AwaitReport(CursorReport& report, milliseconds wait) {
  platform::Display().Refresh();
  for (;;) {
    while (!report.Complete() && platform::CallerInputReady() != 0) {
      report.Feed(static_cast<char>(platform::PortReadByte()));
    }
    if (report.Complete() || wait.count() <= 0 || platform::CarrierLossRaised()) return;
    milliseconds slice = std::min(wait, kSlice);
    platform::WaitForCaller(slice);
    wait -= slice;
  }
}

// One request for the cursor position; true when the answer's "[" came back. The wait ends as
// soon as the answer is complete.
bool ProbeAnsi() {
  platform::PortFlushInput();
  platform::SendToCaller("\x1b[6n");
  CursorReport report;
  AwaitReport(report, kAnswerWait);
  if (report.SawBracket()) platform::PortFlushInput();
  return report.SawBracket();
}

// Writes one glyph in UTF-8 at the start of the line and asks where the cursor went: column 2
// means the terminal took its two bytes for one character. The line is cleared again.
bool TerminalSpeaksUtf8() {
  platform::PortFlushInput();
  platform::SendToCaller("\r" + std::string(kProbeGlyph) + "\x1b[6n");
  CursorReport report;
  AwaitReport(report, kCharacterSetWait);
  platform::SendToCaller("\r\x1b[K");
  platform::PortFlushInput();
  return report.Column() == 2;
}

}  // namespace

void DetectTerminal() {
  SessionRecord& session = Session();
  if (IsLocalSession(session)) {
    session.ansiDetected = -1;
    return;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (ProbeAnsi()) {
      session.ansiDetected = -1;
      if (session.characterSetOption == 0 && TerminalSpeaksUtf8()) platform::SetCallerUtf8(true);
      return;
    }
  }
}
