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
// The end of a door that cannot run as it is set up: the caller's connection is closed if it
// was opened, nothing is written back (the BBS keeps the values it wrote), and the program ends
// with the configuration-error code.
[[noreturn]] void EndForConfigurationError();
// A number in the door's number style: blank or minus sign, digits, one trailing blank.
std::string NumberStyle(int32_t value);
