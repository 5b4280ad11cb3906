// Screen files, plain or ANSI, with paging, and the door's two standard prompts.
#pragma once

#include <cstdint>
#include <string_view>

void ShowFile(std::string_view fileName, int16_t pauseAtEnd);
void PressEnter();
void PressEnterOrExit();
