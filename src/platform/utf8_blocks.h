// Code page 437 to UTF-8 sixty-four codes at a time, on processors with AVX-512's byte
// permutes and byte compression (VBMI and VBMI2): every code is looked up at once in three
// tables, one for each byte of its UTF-8, and the bytes a shorter code leaves empty are
// squeezed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The i-th byte of each code's UTF-8, 0 past its end (so 0 in the first table for NUL only).
struct Utf8Planes {
  alignas(64) uint8_t byte[3][256];
};

constexpr size_t kUtf8Block = 64;

// Whether this processor (and its system) can convert blocks.
bool HasUtf8BlockConversion();

// Converts the whole blocks of kUtf8Block codes at the start of text into out, takes them off
// text and returns the bytes written; out has room for 3 bytes a code and 16 more, which may be
// overwritten. Only where HasUtf8BlockConversion() (off x86-64 it converts nothing).
size_t Cp437BlocksToUtf8(const Utf8Planes& planes, std::string_view& text, char* out);

}  // namespace platform
