/*
 * Checks that the glyphs of the error banner carry dots and keep their rightmost column and last
 * row blank, and that a space and code 200 give empty glyphs.
 */
#include "platform/rom_font.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(RomFontTest, ErrorBannerGlyphsAreDrawnAndLeaveAGapBetweenLetters) {
  for (char c : std::string_view("ERROR!")) {
    const auto& glyph = platform::RomFontGlyph(static_cast<uint8_t>(c));
    int dots = 0;
    for (uint8_t row : glyph) {
      dots += __builtin_popcount(row);
      EXPECT_EQ(row & 0x01, 0) << c << ": the rightmost column separates letters";
    }
    // Counted over all rows together.
    EXPECT_GT(dots, 8) << c;
    EXPECT_EQ(glyph[7], 0) << c << ": no descender";
  }
  EXPECT_EQ(platform::RomFontGlyph(' '), (std::array<uint8_t, 8>{}));
  EXPECT_EQ(platform::RomFontGlyph(200), (std::array<uint8_t, 8>{}));
}

}  // namespace
