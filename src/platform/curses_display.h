// The local display on a real terminal, through ncurses (wide-character build): Screen()'s
// cells in their code-page-437 glyphs and PC colours, the cursor, the bell, and the local
// keyboard turned into PC keys.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/key_decoder.h"
#include "platform/local_display_interface.h"
#include "platform/text_screen.h"

struct screen;  // ncurses' SCREEN

namespace platform {

class CursesDisplay final : public LocalDisplay {
 public:
  // nullptr, with a message in error, when the terminal cannot be used.
  static std::unique_ptr<CursesDisplay> Open(int inputFd, int outputFd, std::string& error);
  ~CursesDisplay() override;

  void Refresh() override;
  std::string ReadKey() override;
  int KeyboardFd() const override;
  bool KeyWaiting() const override { return Attached() && decoder_.Holds(); }
  int TerminalOutputFd() const override;
  void Suspend() override;
  void Resume() override;
  bool Attached() const override { return screen_ != nullptr; }

 private:
  enum class Palette { kMonochrome, kEightColours, kSixteenColours };
  // How curses draws a cell's attribute byte: its video attributes and colour pair.
  struct Rendition {
    unsigned attributes = 0;
    short pair = 0;
    bool operator==(const Rendition&) const = default;
  };
  // A place on the terminal, 0-based as curses counts; row -1 while it is not known.
  struct Place {
    int row = -1;
    int column = 0;
    bool operator==(const Place&) const = default;
  };

  CursesDisplay(struct screen* screen, FILE* input, FILE* output);
  void SetUpGlyphs();
  void SetUpColours();
  void SetUpDirectDrawing();
  Rendition RenditionOf(uint8_t attribute) const;
  void Paint();
  bool DrawFew(const TextScreen::Changes& changes);
  void LearnAttribute(uint8_t attribute);
  void AddMove(Place from, Place to);
  void SendDirect();
  void HandCursorToCurses();
  void ShowTooSmall();
  void FollowTerminalSize();
  void TakeTypedKeys();
  bool TerminalGone() const;
  void Detach();

  struct screen* screen_;
  FILE* input_;
  FILE* output_;
  Palette palette_ = Palette::kMonochrome;
  bool suspended_ = false;
  bool repaintAll_ = true;
  bool showingTooSmall_ = false;
  bool cursorShown_ = true;
  uint64_t shownGeneration_ = 0;
  int shownBells_ = 0;
  std::array<wchar_t, 256> glyphs_{};  // what each code shows as on this terminal
  // A few changed cells are drawn without curses (DrawFew): what it takes, learnt from curses.
  bool drawsDirectly_ = false;
  std::array<std::string, 256> glyphBytes_;  // each code's glyph as the locale writes it
  std::array<bool, 256> attributeLearnt_{};
  std::array<std::string, 256> enterAttribute_;  // from curses' plain rendition to the byte's
  std::array<std::string, 256> leaveAttribute_;  // and back
  const char* cursorAddress_ = nullptr;          // cup, once direct drawing is known to be possible
  std::string cursorLeft_;
  std::string cursorRight_;
  Place cursesCursor_;    // where curses believes the terminal's cursor is
  Place terminalCursor_;  // where it is
  std::string direct_;    // the bytes of one direct drawing
  KeyDecoder decoder_;
};

// The message shown instead of the screen on a terminal smaller than 80 x 25.
std::string TerminalTooSmallMessage(int columns, int rows);

}  // namespace platform
