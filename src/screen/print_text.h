// The colour-code markup printer: every text the door shows goes through PrintText, which
// places it, colours it from its markup, writes the local copy and sends the remote copy, and
// keeps the shared row and column counters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// What PrintText does to the letters of a text before anything else.
enum class LetterCase : int8_t { kUnchanged, kUpper, kLower };

// How PrintText shows a text; a call names only what differs, e.g.
// PrintText(text, {.foreground = 12, .row = 23, .column = 1, .centre = true, .markup = true}).
struct PrintOptions {
  int16_t foreground = 15;  // 0-15 outside markup spans; other values give bright white
  int16_t background = 0;   // 0-7; other values give black
  bool blink = false;       // the text outside spans blinks
  bool beep = false;        // a bell follows the caller's copy (never the local one)
  int16_t row = 0;          // 1-23; 0 keeps cursorRow
  int16_t column = 0;       // 1-80; 0 keeps cursorColumn
  bool newLine = false;     // NewLine(1) after the text
  bool centre = false;      // centre the visible text on the 80-column line
  LetterCase letterCase = LetterCase::kUnchanged;
  bool markup = false;  // turn the colour-code markup into colours
};

void PrintText(std::string_view text, const PrintOptions& options = {});

void NewLine(int16_t count);

// The local copy of a text: places the local cursor (unless row or column is 0) and writes the
// bytes through the console device.
void WriteLocal(int16_t row, int16_t column, std::string_view bytes);

// The foreground piece (ESC + "[i;3f;") and the background piece ("4bm") of a colour pair.
std::pair<std::string, std::string> AnsiColor(int16_t foreground, int16_t background);

// The markup of text turned into ANSI sequences (first) and removed (second), as PrintText
// builds them for the given call colours.
std::pair<std::string, std::string> ApplyMarkup(std::string_view text, int16_t foreground,
                                                int16_t background, int16_t blink);
