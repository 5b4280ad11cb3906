#include "dropfile/pcboard_read_errors.h"

#include <string_view>

#include "door/clock_time.h"
#include "door/run_time_fault.h"
#include "platform/dos_files.h"
#include "platform/local_display.h"
#include "platform/text_screen.h"

namespace {

constexpr uint8_t kLightRedOnBlack = 12;

// On the local screen only: the port is not open while the drop file is read.
void WriteOnLocalScreen(std::string_view text) {
  platform::TextScreen& screen = platform::Screen();
  for (char c : text) screen.WriteChar(static_cast<uint8_t>(c));
  platform::Display().Refresh();
}

}  // namespace

void RequireSystemFile(const std::string& path, int16_t checkpoint) {
  if (platform::DosFileExists(path)) return;
  platform::TextScreen& screen = platform::Screen();
  screen.ClearRows(1, platform::TextScreen::kRows, 0x07);
  screen.Bell();
  screen.SetAttribute(kLightRedOnBlack);
  screen.SetCursor(19, 20);
  WriteOnLocalScreen("Error reading System File!!");
  Pause(4);
  Fault(kFileNotFound, checkpoint);
}

void ShowPcboardSysError() {
  platform::Screen().Bell();
  WriteOnLocalScreen("Error reading PCBOARD.SYS");
  Pause(4);
}
