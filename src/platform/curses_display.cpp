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
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_screen.h"

namespace platform {

namespace {

constexpr int kEscapeDelayMs = 25;
// The most changed cells a paint draws by itself (a typed key, a backspace, a carried word).
constexpr int kMostDirectCells = 24;

static_assert(std::is_same_v<attr_t, unsigned>, "Rendition holds curses' attr_t");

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

bool HasString(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// A terminal string that can be sent as it is: present, and without padding, which only
// tputs() knows how to send.
bool PlainString(const char* capability) {
  return HasString(capability) && std::strstr(tigetstr(capability), "$<") == nullptr;
}

// Where vid_puts() sends the bytes it would write, so that they can be kept.
std::string* captured = nullptr;
int Capture(int byte) {
  captured->push_back(static_cast<char>(byte));
  return byte;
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
  // Every update curses begins is finished, even with keys waiting: one cut short would leave
  // the terminal's cursor where DrawFew does not know it.
  typeahead(-1);
  SetUpGlyphs();
  SetUpColours();
  SetUpDirectDrawing();
  shownBells_ = Screen().BellCount();
}

CursesDisplay::~CursesDisplay() { Detach(); }

void CursesDisplay::SetUpGlyphs() {
  for (int code = 0; code < 256; ++code) {
    const auto glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(code)));
    glyphs_[code] = wcwidth(glyph) == 1 ? glyph : AsciiStandIn(code);
    // As curses writes a character: in the locale's multibyte form.
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t length = std::wcrtomb(bytes, glyphs_[code], &state);
    if (length != static_cast<size_t>(-1)) glyphBytes_[code].assign(bytes, length);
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

// Direct drawing sends what curses would send, for the terminals whose needs it knows: cursor
// addressing and video attributes without padding, no magic cookies, no tilde glitch, no
// padding after each character, and every glyph writable in the locale.
void CursesDisplay::SetUpDirectDrawing() {
  drawsDirectly_ =
      PlainString("cup") && tigetnum("xmc") <= 0 && tigetflag("hz") <= 0 && !HasString("rmp");
  for (const char* capability :
       {"sgr0", "sgr", "setaf", "setab", "setf", "setb", "op", "bold", "blink", "rev"}) {
    if (HasString(capability) && !PlainString(capability)) drawsDirectly_ = false;
  }
  for (const std::string& bytes : glyphBytes_) {
    if (bytes.empty()) drawsDirectly_ = false;
  }
  if (drawsDirectly_) cursorAddress_ = tigetstr("cup");
  if (PlainString("cub1")) cursorLeft_ = tigetstr("cub1");
  if (PlainString("cuf1")) cursorRight_ = tigetstr("cuf1");
}

CursesDisplay::Rendition CursesDisplay::RenditionOf(uint8_t attribute) const {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  Rendition rendition;
  rendition.attributes = (attribute & 0x80) ? A_BLINK : A_NORMAL;
  if (palette_ == Palette::kSixteenColours) {
    rendition.pair = static_cast<short>(background * 16 + (foreground ^ 7));
  } else {
    if (foreground & 8) rendition.attributes |= A_BOLD;
    if (palette_ == Palette::kEightColours) {
      rendition.pair = static_cast<short>(background * 8 + ((foreground & 7) ^ 7));
    } else if (background != 0) {
      rendition.attributes |= A_REVERSE;
    }
  }
  return rendition;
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
  // Only the cells that changed since the last paint are handed on: a key typed in chat
  // changes one cell, and building whole rows each time costs more than the echo itself.
  TextScreen::Changes changes = screen.TakeChanges();
  if (!repaintAll_ && DrawFew(changes)) {
    shownGeneration_ = screen.Generation();
    return;
  }
  HandCursorToCurses();
  if (repaintAll_) {
    erase();
    clearok(curscr, TRUE);
    changes.fill({1, TextScreen::kColumns});
  }
  cchar_t row[TextScreen::kColumns];
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    const TextScreen::ChangedSpan span = changes[static_cast<size_t>(r - 1)];
    if (span.first > span.last) continue;
    const Cell* cells = screen.Row(r);
    for (int c = span.first; c <= span.last; ++c) {
      const Cell cell = cells[c - 1];
      const Rendition rendition = RenditionOf(cell.attribute);
      const wchar_t text[2] = {glyphs_[cell.character], L'\0'};
      setcchar(&row[c - 1], text, rendition.attributes, rendition.pair, nullptr);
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
  cursesCursor_ = terminalCursor_ = {screen.CursorRow() - 1, screen.CursorColumn() - 1};
  shownGeneration_ = screen.Generation();
  repaintAll_ = false;
}

// A few cells are drawn straight to the terminal with the bytes curses would send for them:
// for a key typed in chat, curses' comparing, cursor planning and working out of colour
// strings cost many times what the key's echo does. Curses is then told what the terminal
// shows: the cells go into its own picture of the terminal (curscr) as into the screen it
// draws from, the video attributes end plain as curses leaves them, and before curses writes
// again the cursor is put back where curses left it (HandCursorToCurses). False, with nothing
// done, for a change that curses draws itself.
bool CursesDisplay::DrawFew(const TextScreen::Changes& changes) {
  const TextScreen& screen = Screen();
  if (!drawsDirectly_ || cursesCursor_.row < 0 || screen.CursorVisible() != cursorShown_) {
    return false;
  }
  int count = 0;
  for (const TextScreen::ChangedSpan& span : changes) {
    if (span.first > span.last) continue;
    count += span.last - span.first + 1;
    // A glyph in the terminal's last column leaves the cursor to the terminal's own rules.
    if (count > kMostDirectCells || span.last >= COLS) return false;
  }
  direct_.clear();
  captured = &direct_;
  vid_puts(A_NORMAL, 0, nullptr, Capture);  // curses leaves them plain; if not, now they are
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    const TextScreen::ChangedSpan span = changes[static_cast<size_t>(r - 1)];
    const Cell* cells = screen.Row(r);
    for (int c = span.first; c <= span.last; ++c) LearnAttribute(cells[c - 1].attribute);
  }
  Place at = terminalCursor_;
  int shown = -1;  // the attribute byte the terminal draws with, -1 for curses' plain one
  cchar_t row[TextScreen::kColumns];
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    const TextScreen::ChangedSpan span = changes[static_cast<size_t>(r - 1)];
    if (span.first > span.last) continue;
    AddMove(at, {r - 1, span.first - 1});
    const Cell* cells = screen.Row(r);
    for (int c = span.first; c <= span.last; ++c) {
      const Cell cell = cells[c - 1];
      const Rendition rendition = RenditionOf(cell.attribute);
      if (shown < 0 ? rendition != Rendition{}
                    : rendition != RenditionOf(static_cast<uint8_t>(shown))) {
        if (shown >= 0) direct_ += leaveAttribute_[static_cast<size_t>(shown)];
        direct_ += enterAttribute_[cell.attribute];
        shown = rendition == Rendition{} ? -1 : cell.attribute;
      }
      direct_ += glyphBytes_[cell.character];
      const wchar_t text[2] = {glyphs_[cell.character], L'\0'};
      setcchar(&row[c - 1], text, rendition.attributes, rendition.pair, nullptr);
    }
    const int length = span.last - span.first + 1;
    mvadd_wchnstr(r - 1, span.first - 1, row + span.first - 1, length);
    int curscrRow = 0;
    int curscrColumn = 0;
    getyx(curscr, curscrRow, curscrColumn);
    mvwadd_wchnstr(curscr, r - 1, span.first - 1, row + span.first - 1, length);
    wmove(curscr, curscrRow, curscrColumn);
    at = {r - 1, span.last};
  }
  if (shown >= 0) direct_ += leaveAttribute_[static_cast<size_t>(shown)];
  const Place cursor{screen.CursorRow() - 1, screen.CursorColumn() - 1};
  AddMove(at, cursor);
  terminalCursor_ = cursor;
  // The screen curses draws from takes the cells too, and is left untouched, so that reading
  // a key does not make curses redraw it.
  move(cursor.row, cursor.column);
  wnoutrefresh(stdscr);
  SendDirect();
  return true;
}

// Writes direct_ to the terminal. Curses holds nothing unsent meanwhile: it sends everything
// at the end of each update.
void CursesDisplay::SendDirect() {
  const int fd = fileno(output_);
  size_t sent = 0;
  while (sent < direct_.size()) {
    const ssize_t written = write(fd, direct_.data() + sent, direct_.size() - sent);
    if (written > 0) {
      sent += static_cast<size_t>(written);
    } else if (written < 0 && errno != EINTR) {
      break;  // the terminal has gone: the next look at it detaches the display
    }
  }
}

// What curses sends to go from its plain rendition to the attribute byte's and back, kept
// the first time the byte is drawn directly. Curses believes the terminal plain before and
// after.
void CursesDisplay::LearnAttribute(uint8_t attribute) {
  if (attributeLearnt_[attribute]) return;
  const Rendition rendition = RenditionOf(attribute);
  captured = &enterAttribute_[attribute];
  vid_puts(rendition.attributes, rendition.pair, nullptr, Capture);
  captured = &leaveAttribute_[attribute];
  vid_puts(A_NORMAL, 0, nullptr, Capture);
  captured = &direct_;
  attributeLearnt_[attribute] = true;
}

// The bytes that take the cursor from one place to another: none, one step left or right, or
// the terminal's cursor addressing.
void CursesDisplay::AddMove(Place from, Place to) {
  if (from == to) return;
  if (from.row == to.row && to.column == from.column - 1 && !cursorLeft_.empty()) {
    direct_ += cursorLeft_;
  } else if (from.row == to.row && to.column == from.column + 1 && !cursorRight_.empty()) {
    direct_ += cursorRight_;
  } else {
    direct_ += tiparm(cursorAddress_, to.row, to.column);
  }
}

// Before curses writes to the terminal, the cursor goes back to where curses left it, so that
// its moves, which start from there, land right.
void CursesDisplay::HandCursorToCurses() {
  if (cursesCursor_.row < 0 || terminalCursor_ == cursesCursor_) return;
  direct_.clear();
  AddMove(terminalCursor_, cursesCursor_);
  SendDirect();
  terminalCursor_ = cursesCursor_;
}

void CursesDisplay::ShowTooSmall() {
  if (showingTooSmall_ && !repaintAll_) return;
  HandCursorToCurses();
  cursesCursor_ = terminalCursor_ = Place{};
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
  HandCursorToCurses();
  cursesCursor_ = terminalCursor_ = Place{};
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
  HandCursorToCurses();
  EndCurses(screen_);
  CloseFiles(input_, output_);
  screen_ = nullptr;
  input_ = nullptr;
  output_ = nullptr;
}

}  // namespace platform
