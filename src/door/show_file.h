// Screen files, plain or ANSI, with paging, and the door's two standard prompts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A line of a screen file longer than this is shown cut at it. An ANSI picture drawn with
// cursor movement may be one long line.
inline constexpr size_t kMaxScreenLineBytes = 65536;

void ShowFile(std::string_view fileName, int16_t pauseAtEnd);
void PressEnter();
void PressEnterOrExit();
