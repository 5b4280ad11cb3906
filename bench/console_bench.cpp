// Throughput of the console device (ConsoleWrite into the local text screen) on a full ANSI
// screen: colour changes every few cells, box and block glyphs, cursor positioning, erase
// line, a clear screen per pass, the screen looked at after each pass so that it is drawn.
// Fed whole, in small chunks as a connection delivers them, and one byte per call.
// Usage: console_bench [ANSI screen file ...] (default: a screen built here)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/text_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr size_t kBytesPerRun = 64 * 1024 * 1024;

std::string BuiltScreen() {
  static const char* kColours[] = {"0;34", "1;36", "1;33", "0;37", "1;31", "0;32", "1;35"};
  std::string screen = "\x1b[0;1;37;40m\x1b[2J";
  for (int row = 1; row <= 23; ++row) {
    screen += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column < 80; column += 4) {
      screen += std::string("\x1b[") + kColours[(row + column) % 7] + ";4" +
                std::to_string(row % 8) + "m";
      screen += (column % 8 == 1) ? "\xc9\xcd\xdb\xb1" : "Tav ";
    }
    screen += "\x1b[0m\x1b[K\r\n";
  }
  return screen;
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Measure(const char* label, const std::string& screen, size_t chunk) {
  platform::Screen().Reset();
  platform::Screen().SetScrollWindow(1, 23);
  platform::ConsoleReset();
  const size_t passes = kBytesPerRun / screen.size() + 1;
  const auto start = Clock::now();
  for (size_t pass = 0; pass < passes; ++pass) {
    for (size_t offset = 0; offset < screen.size(); offset += chunk) {
      platform::ConsoleWrite(std::string_view(screen).substr(offset, chunk));
    }
    // Looking at the screen draws what was written: held back, it would cost nothing.
    platform::Screen().Row(1);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double megabytes = static_cast<double>(passes * screen.size()) / kMegabyte;
  std::printf("  %-22s %8.1f MB/s  (%zu passes, %.0f MB in %.2f s)\n", label, megabytes / seconds,
              passes, megabytes, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> screens;
  for (int i = 1; i < argc; ++i) screens.emplace_back(argv[i], ReadFile(argv[i]));
  if (screens.empty()) screens.emplace_back("built-in screen", BuiltScreen());
  for (const auto& [name, screen] : screens) {
    if (screen.empty()) {
      std::printf("%s: empty or unreadable\n", name.c_str());
      continue;
    }
    std::printf("%s (%zu bytes):\n", name.c_str(), screen.size());
    Measure("whole screen per call", screen, screen.size());
    Measure("64-byte chunks", screen, 64);
    Measure("one byte per call", screen, 1);
  }
  return 0;
}
