// Code page 437 as the PC's text screen shows it, every code a glyph: 0-31 the smileys,
// suits, arrows and other symbols, 127 the house, 128-255 accented letters, box drawing,
// blocks and mathematical signs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

char32_t Cp437ToUnicode(uint8_t character);
// The code of a Unicode character in code page 437, if it has one (codes 1-31 and 127 are
// not searched: they stand for control keys when typed).
std::optional<uint8_t> UnicodeToCp437(char32_t character);
// A text of code-page-437 bytes in UTF-8.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace platform
