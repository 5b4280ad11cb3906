// The PC's string functions as the door uses them: blanks trimmed and letters upper-cased the
// way BASIC's LTRIM$, RTRIM$ and UCASE$ do (blanks and a-z only), numbers read by the door's
// four rules and written as text.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace platform {

std::string TrimLeadingBlanks(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);
std::string TrimBlanks(std::string_view text);
std::string UpperCase(std::string_view text);

// The four ways the door reads a number from text. They differ on purpose, and each reader of a
// number uses the one its file or setting has always had: "1 2" is 1 to LeadingDigits,
// LeadingNumber and LeadingFloatingNumber but 12 to NumberIgnoringBlanks; " 5" is 0 to
// LeadingDigits only; "1e3" is 1000 to LeadingFloatingNumber only.

// The digits at the very start of text, without blank or sign; 0 when it starts with anything
// else. Times of day (hh:mm), yymmdd dates, a terminal's cursor report.
int LeadingDigits(std::string_view text);

// A decimal number as a text-to-number conversion reads it: leading blanks skipped, an optional
// sign, digits, an optional decimal point and fraction, stopping at the first character that
// cannot continue the number; rounded to the nearest whole number (halves to the even one). No
// number gives 0; the value is kept within 2^40 either side. Drop-file lines.
int64_t LeadingNumber(std::string_view text);

// As LeadingNumber, but every blank and tab in the text is left out first, so "1 2" reads as 12
// and "- 5" as -5. The scores of the score file.
int64_t NumberIgnoringBlanks(std::string_view text);

// The C library's reading of a floating-point number: leading white space of any kind, a sign,
// decimal or hexadecimal digits, a fraction and an exponent; rounded to the nearest whole number
// (halves to the even one), kept within 2^40 either side. No number, or an infinite or
// undefined one, gives 0. The configuration's port and node lines and the interrupt number.
int64_t LeadingFloatingNumber(std::string_view text);

// value clamped into the range of T, so that a BBS's "unlimited" 99999 minutes become 32767 in a
// 16-bit field rather than a negative time.
template <typename T>
T ClampedTo(int64_t value) {
  if (value < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
  if (value > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

// A number as the PC's number-to-text conversion writes it: a blank in place of the sign for
// zero and above, then the digits.
std::string SignedNumber(int32_t value);

}  // namespace platform
