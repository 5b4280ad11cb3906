/*
 * Prints text at a place on the 80-column screen in ANSI colours, for the local display, the
 * remote caller or both. PrintText settles the position in the session record, applies the letter
 * case, has ApplyMarkup make a coloured and a plain version, and builds one string for both sides.
 * The plain version counts the columns, since colour sequences take none. PrintText and NewLine
 * both move the session's cursor, and literalNextPrint lasts for a single PrintText.
 */
#include "screen/print_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <tuple>

#include "dropfile/session_record.h"
#include "platform/console.h"
#include "platform/serial_port.h"
#include "platform/text_screen.h"

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kCodeCharacters = "@^|{}~`";

// The bright colour a code character selects.
int16_t SpanColour(char code) {
  switch (code) {
    case '@':
      return 11;
    case '^':
      return 12;
    case '|':
      return 13;
    case '{':
      return 14;
    case '}':
      return 15;
    case '~':
      return 9;
    default:
      return 10;  // the grave accent
  }
}

bool IsCode(char c) { return kCodeCharacters.find(c) != std::string_view::npos; }

bool IsPrefix(char c) { return c == '*' || c == '%'; }

// The foreground piece (after the ESC) and the background piece of a colour pair; without
// colour, bright white on black.
std::pair<const char*, const char*> ColourPieces(int16_t foreground, int16_t background) {
  // Indexed in the PC's colour order, where 1 is blue and 4 is red; ANSI has these two the other
  // way round, so 1 maps to 34 and 4 to 31. A foreground piece ends in a semicolon for the
  // background piece to complete.
  static constexpr const char* kForeground[16] = {
      "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
      "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  static constexpr const char* kBackground[8] = {"40m", "44m", "42m", "46m",
                                                 "41m", "45m", "43m", "47m"};
  if (!HasColour(Session())) {
    foreground = 15;
    background = 0;
  }
  return {foreground >= 0 && foreground < 16 ? kForeground[foreground] : "[1;37;",
          background >= 0 && background < 8 ? kBackground[background] : "40m"};
}

// The colour sequence of a pair, with the blink treatment (a bright colour is sent bold and
// then blinking, a dark one blinking), appended to out.
void AppendColourSequence(std::string& out, int16_t foreground, int16_t background, bool blink) {
  auto [fore, back] = ColourPieces(foreground, background);
  const size_t start = out.size();
  const int copies = blink && foreground > 7 ? 2 : 1;
  for (int copy = 0; copy < copies; ++copy) {
    out += '\x1b';
    out += fore;
    out += back;
  }
  // One copy is 10 bytes with its style digit at index 2, so the second copy's digit is at 12.
  // Bright blue on black becomes ESC[1;34;40m ESC[5;34;40m: the second sequence has no 0 in it, so
  // the bold of the first stays.
  if (blink) out[start + (copies == 2 ? 12 : 2)] = '5';
}

std::string ColourSequence(int16_t foreground, int16_t background, bool blink) {
  std::string sequence;
  AppendColourSequence(sequence, foreground, background, blink);
  return sequence;
}

void AppendNumber(std::string& out, int number) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

void StripMarkupPrefixes(std::string& visible) {
  size_t length = visible.size();
  for (size_t i = 0; i < length && i < visible.size(); ++i) {
    // Two different prefixes go together with the code after them. In "**@" they are equal, so
    // just the second star goes with the code, which is also how ApplySpans reads it.
    if (i + 2 < visible.size() && IsPrefix(visible[i]) && IsPrefix(visible[i + 1]) &&
        visible[i] != visible[i + 1] && IsCode(visible[i + 2])) {
      visible.erase(i, 3);
    }
    if (i + 1 < visible.size() && IsPrefix(visible[i]) && IsCode(visible[i + 1])) {
      visible.erase(i, 2);
    }
  }
}

void RemoveFirst(std::string& text, char c) {
  size_t at = text.find(c);
  if (at != std::string::npos) text.erase(at, 1);
}

void ApplySpans(std::string& coloured, std::string& visible, int16_t foreground, int16_t background,
                bool blink) {
  size_t scan = 0;
  while (scan < coloured.size()) {
    size_t p = coloured.find_first_of(kCodeCharacters, scan);
    if (p == std::string::npos) return;
    char code = coloured[p];
    size_t q = coloured.find(code, p + 1);
    // A code without a partner is no markup and is printed as it stands.
    if (q == std::string::npos) {
      scan = p + 1;
      continue;
    }
    // Once for the opening code and once for the closing one; where a prefix was stripped, the
    // opening code has already gone with it.
    RemoveFirst(visible, code);
    RemoveFirst(visible, code);

    int16_t colour = SpanColour(code);
    bool spanBlinks = false;
    size_t headLength = p;
    if (p >= 2 && IsPrefix(coloured[p - 2]) && IsPrefix(coloured[p - 1]) &&
        coloured[p - 2] != coloured[p - 1]) {
      headLength = p - 2;
      // Eight below a bright colour is its dark form: "*%@" gives 11 - 8 = 3, blinking.
      colour -= 8;
      spanBlinks = true;
    } else if (p >= 1 && coloured[p - 1] == '*') {
      headLength = p - 1;
      colour -= 8;
    } else if (p >= 1 && coloured[p - 1] == '%') {
      headLength = p - 1;
      spanBlinks = true;
    }
    std::string span =
        ColourSequence(colour, background, spanBlinks) + coloured.substr(p + 1, q - p - 1);
    std::string tail = ColourSequence(foreground, background, blink) + coloured.substr(q + 1);
    coloured =
        coloured.substr(0, headLength) + std::string(kReset) + span + std::string(kReset) + tail;
    // This falls inside the inserted reset, which holds no code characters, so the span's own text
    // is searched next and pairs of other codes within it are coloured too.
    scan = p + 1;
  }
}

std::string ApplyLetterCase(std::string_view text, LetterCase letterCase) {
  std::string result(text);
  if (letterCase == LetterCase::kUpper) {
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  } else if (letterCase == LetterCase::kLower) {
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return result;
}

}  // namespace

void WriteLocal(int16_t row, int16_t column, std::string_view bytes) {
  // Positions count from 1, so a 0 in either means writing where the cursor already is.
  if (row != 0 && column != 0) platform::Screen().SetCursor(row, column);
  platform::ConsoleWrite(bytes);
}

std::pair<std::string, std::string> AnsiColor(int16_t foreground, int16_t background) {
  auto [fore, back] = ColourPieces(foreground, background);
  return {"\x1b" + std::string(fore), back};
}

std::pair<std::string, std::string> ApplyMarkup(std::string_view text, int16_t foreground,
                                                int16_t background, int16_t blink) {
  // In a session with colour, "a@b@" in 7 on 0 ends as ESC[0;37;40m a ESC[0m ESC[1;36;40m b ESC[0m
  // ESC[0;37;40m without the spaces, and visible as "ab".
  std::string coloured = ColourSequence(foreground, background, blink != 0) + std::string(text);
  std::string visible(text);
  SessionRecord& session = Session();
  if (visible.find_first_of("*%") != std::string::npos) StripMarkupPrefixes(visible);
  if (session.literalNextPrint == 0) {
    ApplySpans(coloured, visible, foreground, background, blink != 0);
  }
  return {coloured, visible};
}

void PrintText(std::string_view text, const PrintOptions& options) {
  SessionRecord& session = Session();
  if (options.row != 0) session.cursorRow = options.row;
  if (options.column != 0) session.cursorColumn = options.column;

  std::string casedCopy;
  std::string_view cased = text;
  if (options.letterCase != LetterCase::kUnchanged) {
    casedCopy = ApplyLetterCase(text, options.letterCase);
    cased = casedCopy;
  }
  std::string coloured;  // with markup: the text in its colours
  std::string markupless;
  if (options.markup) {
    std::tie(coloured, markupless) =
        ApplyMarkup(cased, options.foreground, options.background, options.blink);
  }
  const std::string_view visible = options.markup ? std::string_view(markupless) : cased;

  session.cursorRow = std::clamp<int16_t>(session.cursorRow, 1, 23);
  session.cursorColumn = std::clamp<int16_t>(session.cursorColumn, 1, 80);
  if (options.centre && visible.size() <= 80) {
    // Ten characters leave 70 columns and start at column 35; 78 to 80 characters start at column
    // 1. Longer text keeps the column it had.
    int spare = 80 - static_cast<int>(visible.size());
    session.cursorColumn = static_cast<int16_t>(spare <= 1 ? 1 : spare / 2);
  }

  // Built in one piece: a key echoed in chat comes this way, and the caller waits for it.
  std::string output;
  if (HasAnsi(session)) {
    // 32 covers the longest extras: 8 bytes for ESC[23;80f, 20 for a blinking bright colour and 4
    // for the reset.
    output.reserve(32 + (options.markup ? coloured.size() : visible.size()));
    output += "\x1b[";
    AppendNumber(output, session.cursorRow);
    output += ';';
    AppendNumber(output, session.cursorColumn);
    output += 'f';
    if (!HasColour(session)) {
      output += visible;
    } else if (options.markup) {
      output += coloured;
    } else {
      AppendColourSequence(output, options.foreground, options.background, options.blink);
      output += cased;
    }
    output += kReset;
  } else {
    output = visible;
  }

  if (LocalDisplayOn(session)) WriteLocal(session.cursorRow, session.cursorColumn, output);
  if (!IsLocalSession(session)) {
    // Added after the local write, so this bell goes to the caller alone.
    if (options.beep) output += '\a';
    platform::SendToCaller(output);
  }

  // The column stops at 80: 20 characters from column 70 leave it at 80, not 90.
  session.cursorColumn = static_cast<int16_t>(
      std::min<size_t>(80, static_cast<size_t>(session.cursorColumn) + visible.size()));
  if (options.newLine) NewLine(1);
  platform::Screen().SetAttribute(0x0F);
  session.literalNextPrint = 0;
}

void NewLine(int16_t count) {
  if (count < 1) return;
  SessionRecord& session = Session();
  for (int16_t i = 0; i < count; ++i) {
    if (!IsLocalSession(session)) platform::SendToCaller("\r\n");
    if (LocalDisplayOn(session)) WriteLocal(0, 0, "\r\n");
    ++session.cursorRow;
    if (session.cursorRow > 23) {
      // From row 22, a count of 2 reaches 23 and then 24, which is pulled back to 23. At that
      // point the caller gets a second CR LF unless inputText is a lone CR, while the local screen
      // gets just one.
      if (!IsLocalSession(session) && session.inputText != "\r") platform::SendToCaller("\r\n");
      session.cursorRow = 23;
    }
  }
  session.cursorColumn = 1;
}
