// The two ways out of the door: the orderly EndSession and the fatal ReportError, and the
// error log VELKOR.ERR they write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

[[noreturn]] void EndSession(std::string_view goodbye);
// The error log's line for the fault is followed by a second one, "Velkor: " and the place,
// when one was noted for it (NoteFaultPlace).
[[noreturn]] void ReportError(int16_t errorNumber, int16_t checkpoint);
// A number in the door's number style: blank or minus sign, digits, one trailing blank.
std::string NumberStyle(int32_t value);
