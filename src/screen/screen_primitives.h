// Clearing, partial line erasing and boxes on both screens; saving the local screen, block
// letters and the local half of a backspace on the local screen only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

using ScreenImage = std::array<uint16_t, 2000>;

void ClearScreen(int16_t background);
void ClearToEndOfLine(int16_t row, int16_t column, int16_t background);
void ClearToStartOfLine(int16_t row, int16_t column, int16_t background);

// A framed box from (top, left) to (bottom, right), the frame included. The four edges have no
// defaults, so that every call names them.
struct BoxOptions {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
  int16_t style = 1;  // 1 single lines, 2 double, 3 double verticals, 4 double horizontals,
                      // other: a frame of blanks
  int16_t frameForeground = 15;
  int16_t frameBackground = 0;
  int16_t fillForeground = 0;  // fill colours 0 on 0: the inside is left as it is
  int16_t fillBackground = 0;
  int16_t fillCharacter = ' ';
  int16_t shadowBackground = -1;  // 0-7: a shadow right of and under the box; other: none
  std::string_view title = "";    // centred in the top line; dropped when it does not fit
  int16_t titleForeground = 15;
  int16_t titleBackground = 0;
};

void DrawBox(const BoxOptions& box);

void SaveScreen(ScreenImage& image, int16_t page, int16_t fast);
void DrawBigText(std::string_view text, std::string_view fill, int16_t row, int16_t column,
                 int16_t attribute);
// The bell and the big "ERROR!" on a cleared local screen, with a line of text under it.
void ShowLocalError(std::string_view message);
void LocalBackspace(int16_t& row, int16_t& column);
void MakeAttribute(int16_t foreground, int16_t background, int16_t& attribute);
void SplitAttribute(int16_t attribute, int16_t& foreground, int16_t& background);
