#include "platform/dos_text.h"

namespace platform {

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

std::string SignedNumber(int32_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

}  // namespace platform
