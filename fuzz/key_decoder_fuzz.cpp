// The key decoder on any characters, fed with the time stepping by the input: every key it
// gives must be one character, or a zero byte and a scan code.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::KeyDecoder decoder;
  platform::KeyDecoder::TimePoint now{};
  auto check = [](const std::string& key) {
    if (key.size() > 2 || (key.size() == 2 && key[0] != '\0')) std::abort();
  };
  for (size_t i = 0; i + 1 < size; i += 2) {
    now += std::chrono::milliseconds(data[i] >> 4);
    const char32_t character = data[i + 1] | ((data[i] & 0x0F) == 0x0F ? 0x2500 : 0);
    decoder.FeedCharacter(character, now);
    if (data[i] & 1) check(decoder.NextKey(now));
  }
  for (std::string key = decoder.NextKey(now + std::chrono::seconds(1)); !key.empty();
       key = decoder.NextKey(now + std::chrono::seconds(1))) {
    check(key);
  }
  return 0;
}
