// The PC's string functions as the door uses them: blanks trimmed and letters upper-cased the
// way BASIC's LTRIM$, RTRIM$ and UCASE$ do (blanks and a-z only), digits read and numbers
// written as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string TrimLeadingBlanks(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);
std::string TrimBlanks(std::string_view text);
std::string UpperCase(std::string_view text);
// The digits at the start of text as a number; 0 when it starts with anything else.
int LeadingDigits(std::string_view text);
// A number as the PC's number-to-text conversion writes it: a blank in place of the sign for
// zero and above, then the digits.
std::string SignedNumber(int32_t value);

}  // namespace platform
