#include "platform/utf8_blocks.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#define TAVOLI_BLOCK_TARGET \
  __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt")))

namespace platform {
namespace {

// One byte of each of 64 codes from a table of 256: the low and the high half are each two
// registers that one permute indexes by the code's low seven bits.
TAVOLI_BLOCK_TARGET inline __m512i LookUp(const __m512i (&table)[4], __m512i codes,
                                          __mmask64 high) {
  const __m512i low = _mm512_permutex2var_epi8(table[0], codes, table[1]);
  const __m512i upper = _mm512_permutex2var_epi8(table[2], codes, table[3]);
  return _mm512_mask_blend_epi8(high, low, upper);
}

}  // namespace

// The processor's feature bits, and the system's promise (XCR0) to keep the vector and mask
// registers across task switches.
bool HasUtf8BlockConversion() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  constexpr unsigned kPopcnt = 1u << 23, kOsXsave = 1u << 27;
  if ((ecx & (kPopcnt | kOsXsave)) != (kPopcnt | kOsXsave)) return false;
  unsigned xcr0 = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  constexpr unsigned kSseAvxAndAvx512State = 0xe6;
  if ((xcr0 & kSseAvxAndAvx512State) != kSseAvxAndAvx512State) return false;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  constexpr unsigned kAvx512F = 1u << 16, kAvx512Bw = 1u << 30;
  constexpr unsigned kAvx512Vbmi = 1u << 1, kAvx512Vbmi2 = 1u << 6;
  return (ebx & (kAvx512F | kAvx512Bw)) == (kAvx512F | kAvx512Bw) &&
         (ecx & (kAvx512Vbmi | kAvx512Vbmi2)) == (kAvx512Vbmi | kAvx512Vbmi2);
}

// Each quarter of a block becomes 16 four-byte slots (the code's three table bytes and a
// zero), from which the bytes that are not part of the code's UTF-8 are compressed out: every
// first byte, and every later byte that is not 0 (continuation bytes never are).
TAVOLI_BLOCK_TARGET size_t Cp437BlocksToUtf8(const Utf8Planes& planes, std::string_view& text,
                                             char* out) {
  __m512i tables[3][4];
  for (int plane = 0; plane < 3; ++plane) {
    for (int part = 0; part < 4; ++part) {
      tables[plane][part] = _mm512_load_si512(planes.byte[plane] + 64 * part);
    }
  }
  // For quarter q: slot j takes code 16q+j's first byte from the first register and its
  // second from the second (index 64 and up), then its third.
  __m512i firstTwo[4];
  __m512i third[4];
  for (int quarter = 0; quarter < 4; ++quarter) {
    alignas(64) uint8_t twoIndex[64] = {};
    alignas(64) uint8_t thirdIndex[64] = {};
    for (int slot = 0; slot < 16; ++slot) {
      twoIndex[4 * slot] = static_cast<uint8_t>(16 * quarter + slot);
      twoIndex[4 * slot + 1] = static_cast<uint8_t>(64 + 16 * quarter + slot);
      thirdIndex[4 * slot + 2] = static_cast<uint8_t>(16 * quarter + slot);
    }
    firstTwo[quarter] = _mm512_load_si512(twoIndex);
    third[quarter] = _mm512_load_si512(thirdIndex);
  }
  constexpr __mmask64 kFirstTwo = 0x3333333333333333;
  constexpr __mmask64 kThird = 0x4444444444444444;
  constexpr __mmask64 kFirst = 0x1111111111111111;

  const size_t blocks = text.size() / kUtf8Block;
  const auto* codes = reinterpret_cast<const uint8_t*>(text.data());
  text.remove_prefix(blocks * kUtf8Block);
  char* next = out;
  for (size_t block = 0; block < blocks; ++block, codes += kUtf8Block) {
    const __m512i input = _mm512_loadu_si512(codes);
    const __mmask64 high = _mm512_movepi8_mask(input);
    const __m512i second = LookUp(tables[1], input, high);
    if (_mm512_test_epi8_mask(second, second) == 0) {
      _mm512_storeu_si512(next, input);
      next += kUtf8Block;
      continue;
    }
    const __m512i first = LookUp(tables[0], input, high);
    const __m512i last = LookUp(tables[2], input, high);
#pragma GCC unroll 4
    for (int quarter = 0; quarter < 4; ++quarter) {
      __m512i slots = _mm512_maskz_permutex2var_epi8(kFirstTwo, first, firstTwo[quarter], second);
      slots = _mm512_mask_permutexvar_epi8(slots, kThird, third[quarter], last);
      const __mmask64 used = _mm512_test_epi8_mask(slots, slots) | kFirst;
      _mm512_storeu_si512(next, _mm512_maskz_compress_epi8(used, slots));
      next += __builtin_popcountll(used);
    }
  }
  return static_cast<size_t>(next - out);
}

}  // namespace platform

#else

namespace platform {

bool HasUtf8BlockConversion() { return false; }

size_t Cp437BlocksToUtf8(const Utf8Planes&, std::string_view&, char*) { return 0; }

}  // namespace platform

#endif
