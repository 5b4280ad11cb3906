// The console device: an interpreter of the ANSI sequences that DOS's ANSI.SYS understands,
// writing into Screen(). It keeps its parser state between calls, so a sequence may arrive
// split across writes. The cursor, colour and window follow each write at once; the cells are
// drawn when they are next read or changed from outside, and not at all when a later clear of
// the whole screen makes them moot.
#pragma once

#include <string_view>

namespace platform {

void ConsoleWrite(std::string_view bytes);

// Forgets a half-received sequence (tests and a fresh session).
void ConsoleReset();

}  // namespace platform
