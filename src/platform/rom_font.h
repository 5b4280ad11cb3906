// The 8 x 8 block-letter font of characters 0-127, as the PC's ROM holds one: eight rows per
// character, the most significant bit the leftmost column.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Characters above 127 give an empty glyph.
const std::array<uint8_t, 8>& RomFontGlyph(uint8_t character);

}  // namespace platform
