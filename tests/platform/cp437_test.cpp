#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

using platform::Cp437ToUnicode;
using platform::Cp437ToUtf8;
using platform::UnicodeToCp437;

TEST(Cp437Test, EveryCodeIsTheGlyphThePcShows) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  };
  const Case cases[] = {
      {0, U' '},        {1, U'\u263A'},   {3, U'\u2665'},   {13, U'\u266A'},  {24, U'\u2191'},
      {27, U'\u2190'},  {'A', U'A'},      {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'},
      {179, U'\u2502'}, {196, U'\u2500'}, {201, U'\u2554'}, {205, U'\u2550'}, {219, U'\u2588'},
      {224, U'\u03B1'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437Test, CodesAbove127MapBackToThemselves) {
  for (int code = 128; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))), code);
  }
  EXPECT_EQ(UnicodeToCp437(U'x'), 'x');
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign is not in the page
}

TEST(Cp437Test, TextsBecomeUtf8) { EXPECT_EQ(Cp437ToUtf8("\xc9\xcd\xbb A\x01\x82"), "╔═╗ A☺é"); }

}  // namespace
