// UTF-8 text found where code page 437 is expected: an editor that saved "café" in UTF-8 gives
// the bytes C3 A9, which the PC shows as "caf├⌐". Only well-formed multibyte characters count:
// a lone byte over 127 is a code page 437 character like any other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The length (2 to 4) of the well-formed UTF-8 multibyte character that starts at text[at],
// with its code in character; 0 when none starts there (a byte below 128, a continuation
// byte, an overlong form, a surrogate, a code beyond U+10FFFF or a character cut short).
size_t Utf8CharacterAt(std::string_view text, size_t at, char32_t& character);

bool HoldsUtf8Characters(std::string_view text);

// The text with every UTF-8 multibyte character replaced by its code page 437 byte; every
// other byte stays. A byte order mark goes; a character that code page 437 lacks (or has only
// among the control codes 1-31 and 127) becomes "?".
struct Cp437Conversion {
  std::string text;
  size_t converted = 0;      // characters given their code page 437 byte
  size_t unconvertible = 0;  // characters that became "?"
};
Cp437Conversion Utf8CharactersToCp437(std::string_view text);

}  // namespace platform
