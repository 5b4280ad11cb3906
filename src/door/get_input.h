// The one place where the door waits for keys.
#pragma once

#include <cstdint>
#include <string_view>

void GetInput(int16_t maxLength, int32_t timeoutSeconds, int16_t inputForeground,
              int16_t inputBackground, int16_t autoReturn, std::string_view prompt,
              int16_t promptForeground, int16_t promptBackground, int16_t promptRow,
              int16_t promptColumn, int16_t echo);
void DecodeKey(std::string_view key);
