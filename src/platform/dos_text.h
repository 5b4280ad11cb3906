// The PC's string functions as the door uses them: blanks trimmed and letters upper-cased the
// way BASIC's LTRIM$, RTRIM$ and UCASE$ do (blanks and a-z only).
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string TrimLeadingBlanks(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);
std::string TrimBlanks(std::string_view text);
std::string UpperCase(std::string_view text);

}  // namespace platform
