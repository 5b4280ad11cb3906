#include "screen/screen_primitives.h"

#include <algorithm>
#include <string>

#include "dropfile/session_record.h"
#include "platform/rom_font.h"
#include "platform/serial_port.h"
#include "platform/text_screen.h"
#include "screen/print_text.h"
#include "screen/status_line.h"

namespace {

struct FrameStyle {
  char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal, teeLeft, teeRight;
};

FrameStyle StyleOf(int16_t style) {
  switch (style) {
    case 1:
      return {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4', '\xB4', '\xC3'};
    case 2:
      return {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD', '\xB5', '\xC6'};
    case 3:
      return {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4', '\xB4', '\xC3'};
    case 4:
      return {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD', '\xB5', '\xC6'};
    default:
      return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  }
}

// Plain text at a place: no blink, beep, line end, centring, case change or markup.
void PrintPlain(std::string_view text, int16_t foreground, int16_t background, int16_t row,
                int16_t column) {
  PrintText(text,
            {.foreground = foreground, .background = background, .row = row, .column = column});
}

// The cells right of (row, column - 1) redrawn darkened on the shadow background.
void PrintShadow(int16_t row, int16_t fromColumn, int16_t toColumn, int16_t shadowBackground) {
  std::string shadow;
  int16_t foreground = 8;
  for (int16_t column = fromColumn; column <= toColumn; ++column) {
    if (column > 80 || row > 25) continue;
    platform::Cell cell = platform::Screen().At(row, column);
    shadow += static_cast<char>(cell.character);
    foreground = static_cast<int16_t>((cell.attribute & 0x0F) - 8);
    if (foreground < 1) foreground = 8;
  }
  if (!shadow.empty()) PrintPlain(shadow, foreground, shadowBackground, row, fromColumn);
}

bool InTextArea(int16_t row, int16_t column) {
  return row >= 1 && row <= 23 && column >= 1 && column <= 80;
}

// Puts both cursors and the counters back where the output channel stands.
void RestoreOutputPlace() {
  SessionRecord& session = Session();
  PrintText("", {.row = session.cursorRow, .column = session.cursorColumn});
  platform::Screen().SetCursor(session.cursorRow, session.cursorColumn);
}

}  // namespace

void ClearScreen(int16_t background) {
  SessionRecord& session = Session();
  session.cursorRow = 1;
  session.cursorColumn = 1;
  if (background >= 32) {
    background = 0;
  } else if (background >= 8) {
    background = static_cast<int16_t>(background % 8);
  }
  auto [fore, back] = AnsiColor(15, background);
  std::string clear = fore + back + "\x1b[2J";
  if (!IsLocalSession(session)) platform::SendToCaller(HasAnsi(session) ? clear : "\f");
  if (LocalDisplayOn(session)) {
    if (HasAnsi(session)) {
      WriteLocal(1, 1, clear);
    } else {
      platform::Screen().ClearRows(1, 23, platform::Screen().Attribute());
      platform::Screen().SetCursor(1, 1);
    }
    DrawStatusLine();
  }
}

void ClearToEndOfLine(int16_t row, int16_t column, int16_t background) {
  if (!InTextArea(row, column)) return;
  SessionRecord& session = Session();
  auto [fore, back] = AnsiColor(15, background);
  std::string erase = fore + back + "\x1b[0K";
  if (LocalDisplayOn(session)) WriteLocal(row, column, erase);
  if (!IsLocalSession(session)) {
    PrintText("", {.foreground = 0, .row = row, .column = column});
    platform::SendToCaller(erase);
  }
  RestoreOutputPlace();
}

void ClearToStartOfLine(int16_t row, int16_t column, int16_t background) {
  if (!InTextArea(row, column)) return;
  SessionRecord& session = Session();
  auto [fore, back] = AnsiColor(15, background);
  std::string blanks = fore + back + std::string(static_cast<size_t>(column), ' ');
  if (LocalDisplayOn(session)) WriteLocal(row, 1, blanks);
  if (!IsLocalSession(session)) {
    PrintText("", {.row = row, .column = 1});
    platform::SendToCaller(blanks);
  }
  RestoreOutputPlace();
}

void DrawBox(const BoxOptions& box) {
  FrameStyle frame = StyleOf(box.style);
  int width = box.right - box.left - 1;
  bool fill = !(box.fillForeground == 0 && box.fillBackground == 0);
  bool shadow = box.shadowBackground >= 0 && box.shadowBackground <= 7;
  auto line = [](char c, int count) {
    return std::string(static_cast<size_t>(std::max(0, count)), c);
  };
  auto printFrame = [&box](const std::string& text, int16_t row, int16_t column) {
    PrintPlain(text, box.frameForeground, box.frameBackground, row, column);
  };
  auto printShadow = [&box](int16_t row, int fromColumn, int toColumn) {
    PrintShadow(row, static_cast<int16_t>(fromColumn), static_cast<int16_t>(toColumn),
                box.shadowBackground);
  };

  std::string_view title = box.title;
  if (static_cast<int>(title.size()) > width - 4) title = "";
  if (!title.empty()) {
    std::string padded = " " + std::string(title) + " ";
    int spare = width - static_cast<int>(padded.size());
    int n = spare / 2 - 1;
    printFrame(std::string(1, frame.topLeft) + line(frame.horizontal, n) + frame.teeLeft, box.top,
               box.left);
    PrintPlain(padded, box.titleForeground, box.titleBackground, 0, 0);
    printFrame(
        std::string(1, frame.teeRight) + line(frame.horizontal, n + spare % 2) + frame.topRight, 0,
        0);
  } else {
    printFrame(std::string(1, frame.topLeft) + line(frame.horizontal, width) + frame.topRight,
               box.top, box.left);
  }

  std::string fillText = line(static_cast<char>(box.fillCharacter), width);
  for (int16_t row = static_cast<int16_t>(box.top + 1); row < box.bottom; ++row) {
    printFrame(std::string(1, frame.vertical), row, box.left);
    if (fill) PrintPlain(fillText, box.fillForeground, box.fillBackground, 0, 0);
    printFrame(std::string(1, frame.vertical), row, box.right);
    if (shadow) printShadow(row, box.right + 1, box.right + 2);
  }

  printFrame(std::string(1, frame.bottomLeft) + line(frame.horizontal, width) + frame.bottomRight,
             box.bottom, box.left);
  if (shadow) {
    printShadow(box.bottom, box.right + 1, box.right + 2);
    printShadow(static_cast<int16_t>(box.bottom + 1), box.left + 2, box.right + 2);
  }
  if (fill) {
    platform::Screen().SetAttribute(
        static_cast<uint8_t>(((box.fillBackground & 7) << 4) | (box.fillForeground & 15)));
  }
}

void SaveScreen(ScreenImage& image, int16_t, int16_t) {
  const platform::TextScreen& screen = platform::Screen();
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    for (int column = 1; column <= platform::TextScreen::kColumns; ++column) {
      platform::Cell cell = screen.At(row, column);
      image[static_cast<size_t>((row - 1) * 80 + column - 1)] =
          static_cast<uint16_t>(cell.attribute << 8 | cell.character);
    }
  }
}

void DrawBigText(std::string_view text, std::string_view fill, int16_t row, int16_t column,
                 int16_t attribute) {
  uint8_t fillCharacter = fill.empty() ? 219 : static_cast<uint8_t>(fill[0]);
  platform::Cell cell{fillCharacter, static_cast<uint8_t>(attribute)};
  for (int glyphRow = 0; glyphRow < 8; ++glyphRow) {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto& glyph = platform::RomFontGlyph(static_cast<uint8_t>(text[i]));
      for (int bit = 0; bit < 8; ++bit) {
        if (glyph[static_cast<size_t>(glyphRow)] & (0x80 >> bit)) {
          platform::Screen().Put(row + glyphRow, column + static_cast<int>(i) * 8 + bit, cell);
        }
      }
    }
  }
}

void LocalBackspace(int16_t& row, int16_t& column) {
  platform::TextScreen& screen = platform::Screen();
  int r = screen.CursorRow();
  int c = screen.CursorColumn();
  if (c > 1) {
    --c;
  } else if (r > 1) {
    --r;
    c = platform::TextScreen::kColumns;
  }
  screen.Put(r, c, {' ', screen.Attribute()});
  screen.SetCursor(r, std::min(c + 1, static_cast<int>(platform::TextScreen::kColumns)));
  row = static_cast<int16_t>(r);
  column = static_cast<int16_t>(c);
}

void ShowLocalError(std::string_view message) {
  platform::Screen().Bell();
  platform::Screen().ClearRows(1, 25, 0x07);
  int16_t attribute = 0;
  MakeAttribute(31, 4, attribute);
  DrawBigText("ERROR!", "#", 8, 20, attribute);
  platform::Screen().SetAttribute(0x07);
  WriteLocal(20, 20, message);
}

void MakeAttribute(int16_t foreground, int16_t background, int16_t& attribute) {
  attribute =
      static_cast<int16_t>((foreground & 16) * 8 + (background & 15) * 16 + (foreground & 15));
}

void SplitAttribute(int16_t attribute, int16_t& foreground, int16_t& background) {
  foreground = static_cast<int16_t>((attribute & 15) + ((attribute & 128) ? 16 : 0));
  background = static_cast<int16_t>((attribute / 16) & 7);
}
