// The decoder of a caller's UTF-8 on any bytes: fed whole or split at a point chosen by the
// input, it gives the same codes, and every code is a character of the input, in order. And the
// door's own text sent as UTF-8 comes back as it was, less the pictures of control keys.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/utf8_text.h"

namespace {

std::string Decode(std::string_view utf8, size_t split) {
  platform::Utf8ToCp437Decoder decoder;
  std::string out;
  decoder.Feed(utf8.substr(0, split), out);
  decoder.Feed(utf8.substr(split), out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const std::string whole = Decode(input, size);
  if (Decode(input, size ? bytes[0] % (size + 1) : 0) != whole) std::abort();

  size_t from = 0;
  for (char code : whole) {
    const auto byte = static_cast<uint8_t>(code);
    const std::string character =
        byte < 0x80 ? std::string(1, code) : platform::Cp437ToUtf8({&code, 1});
    const size_t found = input.find(character, from);
    if (found == std::string_view::npos) std::abort();
    from = found + character.size();
  }

  std::string kept;
  for (char code : input) {
    const auto byte = static_cast<uint8_t>(code);
    const bool picture = (byte >= 1 && byte < 32) || byte == 127;
    if (!picture || platform::Cp437StreamToUtf8({&code, 1}).size() == 1) kept += code;
  }
  if (Decode(platform::Cp437StreamToUtf8(input), size) != kept) std::abort();
  return 0;
}
