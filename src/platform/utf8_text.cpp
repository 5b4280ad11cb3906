#include "platform/utf8_text.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "platform/cp437.h"
#include "platform/utf8_blocks.h"

namespace platform {
namespace {

constexpr bool KeptAsControl(uint8_t code) {
  return code == 0 || code == 7 || code == 8 || code == 9 || code == 10 || code == 12 ||
         code == 13 || code == 27;
}

// The UTF-8 of every code, built once: up to three bytes in memory order in the low half, and
// their number in the high half, so that one load gives both.
const std::array<uint64_t, 256>& Encodings() {
  static const std::array<uint64_t, 256> encodings = [] {
    std::array<uint64_t, 256> table{};
    for (int code = 0; code < 256; ++code) {
      const char byte = static_cast<char>(code);
      const std::string utf8 = KeptAsControl(code) ? std::string(1, byte) : Cp437ToUtf8({&byte, 1});
      uint32_t bytes = 0;
      std::memcpy(&bytes, utf8.data(), utf8.size());
      table[code] = bytes | uint64_t{utf8.size()} << 32;
    }
    return table;
  }();
  return encodings;
}

// The same bytes as tables for the block conversion, or none where the processor lacks it.
const Utf8Planes* BlockPlanes() {
  static const Utf8Planes* const planes = []() -> const Utf8Planes* {
    if (!HasUtf8BlockConversion()) return nullptr;
    static Utf8Planes tables{};
    for (int code = 0; code < 256; ++code) {
      const uint64_t encoding = Encodings()[code];
      for (uint64_t at = 0; at < (encoding >> 32); ++at) {
        tables.byte[at][code] = static_cast<uint8_t>(encoding >> (8 * at));
      }
    }
    return &tables;
  }();
  return planes;
}

void Emit(char32_t character, std::string& out) {
  if (auto code = UnicodeToCp437(character)) out += static_cast<char>(*code);
}

}  // namespace

size_t Cp437StreamToUtf8(std::string_view text, char* out) {
  const auto& encodings = Encodings();
  char* next = out;
  if (const Utf8Planes* planes = BlockPlanes(); planes && text.size() >= kUtf8Block) {
    next += Cp437BlocksToUtf8(*planes, text, next);
  }
  const auto* in = reinterpret_cast<const uint8_t*>(text.data());
  const auto* end = in + text.size();
  // Four bytes are stored whatever the length: the room is there, and the next code
  // overwrites what is not part of this one.
  auto put = [&encodings, &next](uint8_t code) {
    const uint64_t encoding = encodings[code];
    const auto bytes = static_cast<uint32_t>(encoding);
    std::memcpy(next, &bytes, sizeof bytes);
    next += encoding >> 32;
  };
  constexpr ptrdiff_t kStride = 16;
  for (; end - in >= kStride; in += kStride) {
#pragma GCC unroll 16
    for (ptrdiff_t i = 0; i < kStride; ++i) put(in[i]);
  }
  for (; in < end; ++in) put(*in);
  return static_cast<size_t>(next - out);
}

std::string Cp437StreamToUtf8(std::string_view text) {
  std::string out(Utf8Room(text.size()), '\0');
  out.resize(Cp437StreamToUtf8(text, out.data()));
  return out;
}

// The well-formed sequences of the Unicode standard: the first byte sets the length and the
// range of the second byte, which rules out overlong forms, surrogates and codes past U+10FFFF.
void Utf8ToCp437Decoder::Start(uint8_t byte, std::string& out) {
  low_ = 0x80;
  high_ = 0xbf;
  if (byte < 0x80) {
    Emit(byte, out);
  } else if (byte >= 0xc2 && byte <= 0xdf) {
    character_ = byte & 0x1f;
    pending_ = 1;
  } else if (byte >= 0xe0 && byte <= 0xef) {
    character_ = byte & 0x0f;
    pending_ = 2;
    if (byte == 0xe0) low_ = 0xa0;
    if (byte == 0xed) high_ = 0x9f;
  } else if (byte >= 0xf0 && byte <= 0xf4) {
    character_ = byte & 0x07;
    pending_ = 3;
    if (byte == 0xf0) low_ = 0x90;
    if (byte == 0xf4) high_ = 0x8f;
  }
}

void Utf8ToCp437Decoder::Feed(std::string_view bytes, std::string& out) {
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (pending_ == 0) {
      Start(byte, out);
    } else if (byte < low_ || byte > high_) {
      pending_ = 0;
      Start(byte, out);
    } else {
      character_ = character_ << 6 | (byte & 0x3f);
      low_ = 0x80;
      high_ = 0xbf;
      if (--pending_ == 0) Emit(character_, out);
    }
  }
}

}  // namespace platform
