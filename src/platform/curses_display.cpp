#include "platform/curses_display.h"

#if __has_include(<ncursesw/ncurses.h>)
#include <ncursesw/ncurses.h>
#else
#include <ncurses.h>
#endif

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_screen.h"

namespace platform {

namespace {

constexpr int kEscapeDelayMs = 25;

// The PC colours 0-7 (black, blue, green, cyan, red, magenta, brown, grey) in curses' order;
// 8-15 are the same eight bright.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool LocaleIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// The terminal's character set comes from the locale. A process started without any locale
// settings (as a BBS service often is) gets UTF-8, which every terminal of today speaks.
void ChooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (LocaleIsUtf8()) return;
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// What a glyph looks like on a terminal that cannot show it.
wchar_t AsciiStandIn(int code) {
  if ((code >= 176 && code <= 178) || (code >= 219 && code <= 223)) return L'#';
  if (code == 179 || code == 186) return L'|';
  if (code == 196 || code == 205) return L'-';
  if (code >= 180 && code <= 218) return L'+';
  if (code == 0 || code == 255) return L' ';
  return L'?';
}

FILE* OpenCopy(int fd, const char* mode) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  FILE* file = fdopen(copy, mode);
  if (file == nullptr) close(copy);
  return file;
}

void CloseFiles(FILE* input, FILE* output) {
  if (input != nullptr) std::fclose(input);
  if (output != nullptr) std::fclose(output);
}

std::vector<std::string> WrapAtBlanks(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void EndCurses(SCREEN* screen) {
  set_term(screen);
  endwin();
  delscreen(screen);
}

}  // namespace

std::string TerminalTooSmallMessage(int columns, int rows) {
  return "The local screen needs at least 80 columns and 25 rows; this terminal has " +
         std::to_string(columns) + "x" + std::to_string(rows) + ".";
}

std::unique_ptr<CursesDisplay> CursesDisplay::Open(int inputFd, int outputFd, std::string& error) {
  if (!isatty(inputFd) || !isatty(outputFd)) {
    error = "The local screen needs a terminal.";
    return nullptr;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0' || std::strcmp(type, "dumb") == 0) {
    error = std::string("The local screen cannot show the game on ") +
            (type == nullptr || *type == '\0' ? "a terminal without TERM" : "TERM=dumb") +
            ": set TERM to the terminal's type, for example xterm-256color.";
    return nullptr;
  }
  ChooseLocale();
  FILE* input = OpenCopy(inputFd, "r");
  FILE* output = OpenCopy(outputFd, "w");
  if (input == nullptr || output == nullptr) {
    error = std::string("The local terminal cannot be opened: ") + std::strerror(errno) + ".";
    CloseFiles(input, output);
    return nullptr;
  }
  use_tioctl(TRUE);  // the terminal's own size wins over LINES and COLUMNS
  SCREEN* screen = newterm(nullptr, output, input);
  if (screen == nullptr) {
    error = std::string("The local screen cannot use the terminal type \"") + type + "\".";
    CloseFiles(input, output);
    return nullptr;
  }
  const char* cursorAddress = tigetstr("cup");
  if (cursorAddress == nullptr || cursorAddress == reinterpret_cast<char*>(-1)) {
    error = std::string("The local screen cannot show the game on TERM=") + type +
            ": its terminal description has no cursor addressing.";
    EndCurses(screen);
    CloseFiles(input, output);
    return nullptr;
  }
  if (COLS < TextScreen::kColumns || LINES < TextScreen::kRows) {
    error = TerminalTooSmallMessage(COLS, LINES);
    EndCurses(screen);
    CloseFiles(input, output);
    return nullptr;
  }
  std::unique_ptr<CursesDisplay> display(new CursesDisplay(screen, input, output));
  display->Refresh();
  return display;
}

CursesDisplay::CursesDisplay(SCREEN* screen, FILE* input, FILE* output)
    : screen_(screen), input_(input), output_(output) {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  SetUpGlyphs();
  SetUpColours();
  shownBells_ = Screen().BellCount();
}

CursesDisplay::~CursesDisplay() { Detach(); }

void CursesDisplay::SetUpGlyphs() {
  for (int code = 0; code < 256; ++code) {
    const auto glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(code)));
    glyphs_[code] = wcwidth(glyph) == 1 ? glyph : AsciiStandIn(code);
  }
}

// Pair numbers are chosen so that grey on black, the screen's usual colour, is pair 0.
void CursesDisplay::SetUpColours() {
  if (!has_colors() || start_color() == ERR) return;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  const int foregrounds = COLORS >= 16 && COLOR_PAIRS >= 128 ? 16 : 8;
  if (foregrounds == 8 && (COLORS < 8 || COLOR_PAIRS < 64)) return;
  palette_ = foregrounds == 16 ? Palette::kSixteenColours : Palette::kEightColours;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      const int pair = background * foregrounds + (foreground ^ 7);
      if (pair == 0) continue;
      const short colour = static_cast<short>(kCursesColour[foreground & 7] + (foreground & 8));
      init_pair(static_cast<short>(pair), colour, kCursesColour[background]);
    }
  }
}

void CursesDisplay::Refresh() {
  if (!Attached() || suspended_) return;
  if (TerminalGone()) {
    Detach();
    return;
  }
  FollowTerminalSize();
  const TextScreen& screen = Screen();
  if (screen.BellCount() != shownBells_) {
    if (screen.BellCount() > shownBells_) beep();
    shownBells_ = screen.BellCount();
  }
  if (COLS < TextScreen::kColumns || LINES < TextScreen::kRows) {
    ShowTooSmall();
    return;
  }
  if (showingTooSmall_) {
    showingTooSmall_ = false;
    repaintAll_ = true;
  }
  if (!repaintAll_ && screen.Generation() == shownGeneration_) return;
  Paint();
}

void CursesDisplay::Paint() {
  TextScreen& screen = Screen();
  if (repaintAll_) {
    erase();
    clearok(curscr, TRUE);
  }
  cchar_t row[TextScreen::kColumns];
  // Only the cells that changed since the last paint are handed to curses: a key typed in chat
  // changes one cell, and building whole rows each time costs more than the echo itself.
  TextScreen::Changes changes = screen.TakeChanges();
  if (repaintAll_) changes.fill({1, TextScreen::kColumns});
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    const TextScreen::ChangedSpan span = changes[static_cast<size_t>(r - 1)];
    if (span.first > span.last) continue;
    const Cell* cells = screen.Row(r);
    for (int c = span.first; c <= span.last; ++c) {
      const Cell cell = cells[c - 1];
      const int foreground = cell.attribute & 0x0F;
      const int background = (cell.attribute >> 4) & 0x07;
      attr_t attributes = (cell.attribute & 0x80) ? A_BLINK : A_NORMAL;
      int pair = 0;
      if (palette_ == Palette::kSixteenColours) {
        pair = background * 16 + (foreground ^ 7);
      } else {
        if (foreground & 8) attributes |= A_BOLD;
        if (palette_ == Palette::kEightColours) {
          pair = background * 8 + ((foreground & 7) ^ 7);
        } else if (background != 0) {
          attributes |= A_REVERSE;
        }
      }
      const wchar_t text[2] = {glyphs_[cell.character], L'\0'};
      setcchar(&row[c - 1], text, attributes, static_cast<short>(pair), nullptr);
    }
    mvadd_wchnstr(r - 1, span.first - 1, row + span.first - 1, span.last - span.first + 1);
  }
  move(screen.CursorRow() - 1, screen.CursorColumn() - 1);
  if (screen.CursorVisible() != cursorShown_ || repaintAll_) {
    curs_set(screen.CursorVisible() ? 1 : 0);
    cursorShown_ = screen.CursorVisible();
  }
  wnoutrefresh(stdscr);
  doupdate();
  shownGeneration_ = screen.Generation();
  repaintAll_ = false;
}

void CursesDisplay::ShowTooSmall() {
  if (showingTooSmall_ && !repaintAll_) return;
  erase();
  int row = 0;
  for (const std::string& line : WrapAtBlanks(TerminalTooSmallMessage(COLS, LINES), COLS)) {
    mvaddnstr(row++, 0, line.c_str(), COLS);
  }
  curs_set(0);
  cursorShown_ = false;
  clearok(curscr, TRUE);
  refresh();
  showingTooSmall_ = true;
  repaintAll_ = false;
}

// A terminal named by a device is not this process's controlling terminal, so no SIGWINCH
// tells of its new size: ask it.
void CursesDisplay::FollowTerminalSize() {
  winsize size{};
  if (ioctl(fileno(output_), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return;
  }
  if (size.ws_row == LINES && size.ws_col == COLS) return;
  resize_term(size.ws_row, size.ws_col);
  repaintAll_ = true;
}

std::string CursesDisplay::ReadKey() {
  if (!Attached() || suspended_) return {};
  if (TerminalGone()) {
    Detach();
    return {};
  }
  FollowTerminalSize();
  TakeTypedKeys();
  std::string key = decoder_.NextKey(std::chrono::steady_clock::now());
  // ESC alone is told from the start of a key's sequence by the pause after it. That pause is
  // waited out here, a few milliseconds, so that the ESC key is taken at once and not at the
  // next turn of the caller's input loop.
  if (auto due = decoder_.HeldUntil(); key.empty() && due) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
    pollfd keyboard{fileno(input_), POLLIN, 0};
    if (left.count() > 0) poll(&keyboard, 1, static_cast<int>(left.count()));
    TakeTypedKeys();
    key = decoder_.NextKey(std::chrono::steady_clock::now());
  }
  if (repaintAll_) Refresh();
  return key;
}

void CursesDisplay::TakeTypedKeys() {
  wint_t character = 0;
  for (int result; (result = wget_wch(stdscr, &character)) != ERR;) {
    if (result != KEY_CODE_YES) {
      decoder_.FeedCharacter(static_cast<char32_t>(character), std::chrono::steady_clock::now());
    } else if (character == KEY_RESIZE) {
      repaintAll_ = true;
    } else {
      decoder_.FeedKeyCode(static_cast<int>(character));
    }
  }
}

int CursesDisplay::KeyboardFd() const { return Attached() ? fileno(input_) : -1; }

int CursesDisplay::TerminalOutputFd() const { return Attached() ? fileno(output_) : -1; }

void CursesDisplay::Suspend() {
  if (!Attached() || suspended_) return;
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void CursesDisplay::Resume() {
  if (!Attached() || !suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  repaintAll_ = true;
  Refresh();
}

// A hang-up, an error, or end of file (readable with nothing to read) on the terminal.
bool CursesDisplay::TerminalGone() const {
  pollfd fds[2] = {{fileno(input_), POLLIN, 0}, {fileno(output_), 0, 0}};
  if (poll(fds, 2, 0) <= 0) return false;
  for (const pollfd& fd : fds) {
    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  }
  int waiting = 0;
  return (fds[0].revents & POLLIN) && ioctl(fds[0].fd, FIONREAD, &waiting) == 0 && waiting == 0;
}

void CursesDisplay::Detach() {
  if (!Attached()) return;
  EndCurses(screen_);
  CloseFiles(input_, output_);
  screen_ = nullptr;
  input_ = nullptr;
  output_ = nullptr;
}

}  // namespace platform
