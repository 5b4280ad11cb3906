// A byte-driven state machine written as one table per state of byte ranges
// {first, last, action, next}: checked at compile time to handle every byte exactly once, and
// unrolled into one step per state and byte, so that a byte costs one look-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

template <typename Action, typename State>
struct ByteTransition {
  uint8_t first;
  uint8_t last;
  Action action;
  State next;
};

template <typename Action, typename State>
struct ByteStep {
  Action action{};
  State next{};
};

template <typename Action, typename State, size_t kStateCount>
constexpr bool CoversEveryByteOnce(
    const std::span<const ByteTransition<Action, State>> (&tables)[kStateCount]) {
  for (auto table : tables) {
    for (int byte = 0; byte < 256; ++byte) {
      int matches = 0;
      for (const auto& row : table) matches += byte >= row.first && byte <= row.last;
      if (matches != 1) return false;
    }
  }
  return true;
}

template <typename Action, typename State, size_t kStateCount>
constexpr auto UnrollByteTables(
    const std::span<const ByteTransition<Action, State>> (&tables)[kStateCount]) {
  std::array<std::array<ByteStep<Action, State>, 256>, kStateCount> steps{};
  for (size_t state = 0; state < kStateCount; ++state) {
    for (const auto& row : tables[state]) {
      for (int byte = row.first; byte <= row.last; ++byte)
        steps[state][byte] = {row.action, row.next};
    }
  }
  return steps;
}

}  // namespace platform
