// The console device on any bytes: written whole and again split at an offset taken from the
// input, it must give the same screen, with the cursor on the screen.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/text_screen.h"

namespace {

std::vector<platform::Cell> Cells() {
  std::vector<platform::Cell> cells;
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    for (int column = 1; column <= platform::TextScreen::kColumns; ++column) {
      cells.push_back(platform::Screen().At(row, column));
    }
  }
  cells.push_back({static_cast<uint8_t>(platform::Screen().CursorRow()),
                   static_cast<uint8_t>(platform::Screen().CursorColumn())});
  return cells;
}

void Fresh() {
  platform::Screen().Reset();
  platform::Screen().SetScrollWindow(1, 23);
  platform::ConsoleReset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  Fresh();
  platform::ConsoleWrite(bytes);
  const std::vector<platform::Cell> whole = Cells();
  const size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  Fresh();
  platform::ConsoleWrite(bytes.substr(0, split));
  platform::ConsoleWrite(bytes.substr(split));
  if (Cells() != whole) std::abort();
  return 0;
}
