/*
 * Finds well-formed UTF-8 multibyte characters in a text and turns them into single code page 437
 * bytes. Utf8CharacterAt alone decides what counts as a character; the two other functions walk
 * the text with it and take its 0 to mean an ordinary byte, stepping on by one. Nothing is kept
 * between calls, so a character split over two texts is not joined.
 */
#include "platform/utf8_sequences.h"

#include <cstdint>
#include <optional>

#include "platform/cp437.h"

namespace platform {

size_t Utf8CharacterAt(std::string_view text, size_t at, char32_t& character) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  // Read before the length is checked, so at must be below text.size().
  const uint8_t lead = byte(0);
  size_t length = 0;
  char32_t code = 0;
  uint8_t low = 0x80;   // the range of the second byte, narrowed against overlong forms,
  uint8_t high = 0xbf;  // surrogates and codes beyond U+10FFFF
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf)) return 0;
    // For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives 0xE9, the code of é.
    code = code << 6 | (next & 0x3f);
  }
  character = code;
  return length;
}

bool HoldsUtf8Characters(std::string_view text) {
  char32_t character = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (Utf8CharacterAt(text, at, character) != 0) return true;
  }
  return false;
}

Cp437Conversion Utf8CharactersToCp437(std::string_view text) {
  constexpr char32_t kByteOrderMark = 0xfeff;
  Cp437Conversion conversion;
  conversion.text.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    char32_t character = 0;
    const size_t length = Utf8CharacterAt(text, at, character);
    if (length == 0) {
      conversion.text += text[at++];
      continue;
    }
    at += length;
    // The mark is dropped wherever it stands, not just at the start, and counts as converted
    // though no byte is added.
    if (character == kByteOrderMark) {
      ++conversion.converted;
      continue;
    }
    std::optional<uint8_t> code = UnicodeToCp437(character);
    if (code) {
      conversion.text += static_cast<char>(*code);
      ++conversion.converted;
    } else {
      conversion.text += '?';
      ++conversion.unconvertible;
    }
  }
  return conversion;
}

}  // namespace platform
