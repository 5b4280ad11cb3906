// The colour-code markup printer: every text the door shows goes through PrintText, which
// places it, colours it from its markup, writes the local copy and sends the remote copy, and
// keeps the shared row and column counters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

void PrintText(std::string_view text, int16_t foreground, int16_t background, int16_t blink,
               int16_t beep, int16_t row, int16_t column, int16_t newLine, int16_t centre,
               int16_t letterCase, int16_t markup);

void NewLine(int16_t count);

// The foreground piece (ESC + "[i;3f;") and the background piece ("4bm") of a colour pair.
std::pair<std::string, std::string> AnsiColor(int16_t foreground, int16_t background);

// The markup of text turned into ANSI sequences (first) and removed (second), as PrintText
// builds them for the given call colours.
std::pair<std::string, std::string> ApplyMarkup(std::string_view text, int16_t foreground,
                                                int16_t background, int16_t blink);
