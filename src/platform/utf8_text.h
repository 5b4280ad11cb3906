// Code page 437 and UTF-8 on the caller's line, for a caller whose terminal speaks UTF-8. What
// the door sends becomes UTF-8, the pictures of codes 1-31 and 127 included, while the control
// bytes that the stream relies on stay controls. What the caller types becomes code page 437.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A stream of code-page-437 bytes for a UTF-8 terminal: NUL, BEL, BS, TAB, LF, FF, CR and ESC
// stay as they are, every other code is its glyph in UTF-8.
std::string Cp437StreamToUtf8(std::string_view text);
// The same into out, which has room for Utf8Room(text.size()) bytes: the bytes written. Past
// them, the room may be overwritten.
size_t Cp437StreamToUtf8(std::string_view text, char* out);
constexpr size_t Utf8Room(size_t cp437Bytes) { return 3 * cp437Bytes + 16; }

// Turns the UTF-8 a caller types into code page 437, keeping its state between calls, so that
// a character may arrive split across reads. A byte that cannot start or continue a
// well-formed character is dropped on its own (an unfinished character with it), and so is a
// character that code page 437 does not have.
class Utf8ToCp437Decoder {
 public:
  // Appends the code-page-437 bytes of the characters that bytes complete to out.
  void Feed(std::string_view bytes, std::string& out);
  // Forgets an unfinished character.
  void Reset() { pending_ = 0; }

 private:
  void Start(uint8_t byte, std::string& out);

  char32_t character_ = 0;
  int pending_ = 0;     // continuation bytes still to come
  uint8_t low_ = 0x80;  // the range of the next continuation byte
  uint8_t high_ = 0xbf;
};

}  // namespace platform
