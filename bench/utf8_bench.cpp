// Code page 437 to UTF-8 as a UTF-8 caller's connection converts it: a picture of block
// glyphs between colour changes (most of its codes become three bytes) and plain coloured text,
// converted whole (64 codes at a time where the processor can) and in pieces shorter than 64
// codes (one code at a time). The best of a number of runs, in ms per MiB of code page 437.
// Usage: utf8_bench [code-page-437 file ...] (default: the two built here)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/utf8_blocks.h"
#include "platform/utf8_text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMegabyte = 1024 * 1024;
constexpr size_t kPiece = 64 * 1024;  // as the connection converts
constexpr int kRuns = 200;

std::string Built(bool art) {
  static const char* kColours[] = {"\x1b[0;1;33;40m", "\x1b[0;34;40m",   "\x1b[0;1;36;40m",
                                   "\x1b[0;32;40m",   "\x1b[0;1;37;44m", "\x1b[0;35;40m"};
  static const char* kWords[] = {"Tavolia ", "realm ", "stars ", "rivers ", "lantern ", "map "};
  static const char kBlocks[] = "\xb0\xb1\xb2\xdb\xdc\xdf";
  std::mt19937 random(437);
  auto pick = [&random](size_t count) { return random() % count; };
  std::string text;
  while (text.size() < kMegabyte) {
    text += art ? "\x1b[B\x1b[80D" : "";
    for (int cell = 0; cell < 10; ++cell) {
      text += kColours[pick(6)];
      if (art) {
        for (int glyph = 0; glyph < 8; ++glyph) text += kBlocks[pick(6)];
      } else {
        text += kWords[pick(6)];
      }
    }
    text += "\x1b[0m\r\n";
  }
  text.resize(kMegabyte);
  return text;
}

double BestMsPerMegabyte(const std::string& text, size_t piece, char* out) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    size_t written = 0;
    for (size_t at = 0; at < text.size(); at += piece) {
      written += platform::Cp437StreamToUtf8(std::string_view(text).substr(at, piece), out);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (written == 0) return 0;
    best = std::min(best, ms);
  }
  return best * static_cast<double>(kMegabyte) / static_cast<double>(text.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    texts.emplace_back(argv[i], std::string(std::istreambuf_iterator<char>(in), {}));
  }
  if (texts.empty()) {
    texts.emplace_back("block picture", Built(true));
    texts.emplace_back("coloured text", Built(false));
  }
  std::printf("64 codes at a time: %s\n",
              platform::HasUtf8BlockConversion() ? "yes" : "no (this processor lacks it)");
  const auto out = std::make_unique<char[]>(platform::Utf8Room(kPiece));
  for (const auto& [name, text] : texts) {
    if (text.empty()) {
      std::printf("%s: empty or unreadable\n", name.c_str());
      continue;
    }
    const size_t utf8 = platform::Cp437StreamToUtf8(text).size();
    std::printf("%s (%zu bytes, %.2fx in UTF-8):\n", name.c_str(), text.size(),
                static_cast<double>(utf8) / static_cast<double>(text.size()));
    std::printf("  in 64 KiB pieces       %6.3f ms/MiB\n",
                BestMsPerMegabyte(text, kPiece, out.get()));
    std::printf("  in 63-byte pieces      %6.3f ms/MiB (a call every 63 codes)\n",
                BestMsPerMegabyte(text, platform::kUtf8Block - 1, out.get()));
  }
  return 0;
}
