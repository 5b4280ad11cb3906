// The console device: an interpreter of the ANSI sequences that DOS's ANSI.SYS understands,
// writing into Screen(). It keeps its parser state between calls, so a sequence may arrive
// split across writes. What is written is drawn when the screen is next looked at (see
// text_screen.h); until then it costs only its keeping.
#pragma once

#include <string>
#include <string_view>

namespace platform {

void ConsoleWrite(std::string_view bytes);
// The same, taking the bytes over instead of copying them: for a large block.
void ConsoleWriteOwned(std::string bytes);

// Forgets a half-received sequence (tests and a fresh session).
void ConsoleReset();

}  // namespace platform
