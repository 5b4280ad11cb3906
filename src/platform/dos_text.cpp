#include "platform/dos_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

// Beyond every field's range, so that long digit strings cannot overflow while being read.
constexpr int64_t kNumberCeiling = int64_t{1} << 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string TrimLeadingBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? "" : std::string(text.substr(first));
}

std::string TrimTrailingBlanks(std::string_view text) {
  size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
}

std::string TrimBlanks(std::string_view text) {
  return TrimTrailingBlanks(TrimLeadingBlanks(text));
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

int LeadingDigits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

int64_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t whole = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    whole = std::min(whole * 10 + (text[i] - '0'), kNumberCeiling);
  }
  int firstFraction = 0;
  bool moreFraction = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && IsDigit(text[i])) firstFraction = text[i++] - '0';
    for (; i < text.size() && IsDigit(text[i]); ++i) moreFraction |= text[i] != '0';
  }
  bool roundUp = firstFraction > 5 || (firstFraction == 5 && (moreFraction || whole % 2 == 1));
  if (roundUp) ++whole;
  return negative ? -whole : whole;
}

int64_t NumberIgnoringBlanks(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (c != ' ' && c != '\t') compact += c;
  }
  return LeadingNumber(compact);
}

int64_t LeadingFloatingNumber(std::string_view text) {
  std::string copy(text);
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || !std::isfinite(value)) return 0;
  constexpr auto kCeiling = static_cast<double>(kNumberCeiling);
  return static_cast<int64_t>(std::clamp(std::nearbyint(value), -kCeiling, kCeiling));
}

std::string SignedNumber(int32_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

}  // namespace platform
