// The one place where the door waits for keys.
#pragma once

#include <cstdint>
#include <string_view>

// What GetInput waits for and how it shows it; a call names only what differs, e.g.
// GetInput({.maxLength = 1, .autoReturn = true, .prompt = menuPrompt, .promptRow = 19}).
struct InputOptions {
  int16_t maxLength = 0;       // most characters, wrapped lines included; 0 or less: no limit
  int32_t timeoutSeconds = 0;  // the input gives "-1" this long after the call began; 0: never
  int16_t inputForeground = 15;
  int16_t inputBackground = 0;
  // true: the input ends once it holds maxLength characters; false: one more rings the bell.
  bool autoReturn = false;
  std::string_view prompt = "";  // printed first, with its markup
  int16_t promptForeground = 15;
  int16_t promptBackground = 0;
  int16_t promptRow = 0;     // 0: the current row
  int16_t promptColumn = 0;  // 0: the current column
  bool echo = false;         // accepted characters are printed on both screens
};

// The answer is left in inputText.
void GetInput(const InputOptions& options);
void DecodeKey(std::string_view key);
