// Shared drawing operations of every screen: windows, frames, the function-key
// bar and the two tones.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "screen/layout.h"

namespace kolvarn {

// Box-drawing and arrow codes of the PC character set.
namespace glyph {
inline constexpr char kUpArrow = '\x18';
inline constexpr char kDownArrow = '\x19';
inline constexpr char kRightArrow = '\x1A';
inline constexpr char kLeftArrow = '\x1B';
inline constexpr char kFullBlock = '\xDB';
inline constexpr char kLowerHalfBlock = '\xDC';
}  // namespace glyph

inline void SetWindow(TextScreen& s, Rect r) { s.Window(r.x1, r.y1, r.x2, r.y2); }

// The colours of the entry line and of most text.
inline void NormalColours(TextScreen& s) {
  s.TextBackground(role::kEntryBackground);
  s.TextColor(role::kEntryText);
}
inline void GotoXY(TextScreen& s, Place at) { s.GotoXY(at.x, at.y); }

// Draws without disturbing the window, cursor and colours the program is
// using: all four are put back when the guard goes.
class KeepScreenState {
 public:
  explicit KeepScreenState(TextScreen& s)
      : s_(s), x1_(s.WindowLeft()), y1_(s.WindowTop()), x2_(s.WindowRight()), y2_(s.WindowBottom()),
        cx_(s.WhereX()), cy_(s.WhereY()), fg_(s.Foreground()), bg_(s.Background()) {}
  ~KeepScreenState() {
    s_.Window(x1_, y1_, x2_, y2_);
    s_.GotoXY(cx_, cy_);
    s_.TextColor(fg_);
    s_.TextBackground(bg_);
  }
  KeepScreenState(const KeepScreenState&) = delete;
  KeepScreenState& operator=(const KeepScreenState&) = delete;

 private:
  TextScreen& s_;
  int x1_, y1_, x2_, y2_, cx_, cy_, fg_, bg_;
};

// The cells of a rectangle as they were when saved, put back by Restore: a
// window drawn over the screen leaves it exactly as it found it.
class SavedCells {
 public:
  SavedCells(const TextScreen& s, Rect r);
  void Restore(TextScreen& s) const;

 private:
  Rect rect_;
  std::vector<TextScreen::Cell> cells_;
};

void ClearWindow(TextScreen& s, int x1, int y1, int x2, int y2, int background, int foreground);
inline void ClearWindow(TextScreen& s, Rect r, int background, int foreground) {
  ClearWindow(s, r.x1, r.y1, r.x2, r.y2, background, foreground);
}
void ClearScreen(TextScreen& s);
void DrawFrame(TextScreen& s, int x1, int y1, int x2, int y2, int colour);
inline void DrawFrame(TextScreen& s, Rect r, int colour) { DrawFrame(s, r.x1, r.y1, r.x2, r.y2, colour); }
void DrawKeyBox(TextScreen& s, int inner_width);
void DrawFunctionKeyBar(TextScreen& s, bool show);

// Text broken into lines of at most `width` characters at blanks, so that an
// address or a device name is never cut across two lines; only a word longer
// than a line is cut.
std::vector<std::string> WrapWords(std::string_view text, size_t width);
// WrapWords within `rows` lines: a text that needs more ends its last line
// with "..." after the last word that still fits there, so that a cut text
// reads as cut (a word longer than a line is cut before the mark).
inline constexpr std::string_view kCutMark = "...";
std::vector<std::string> FitWords(std::string_view text, size_t width, size_t rows);

void Beep(Platform& p, unsigned hz, unsigned ms);
// The Morse "?" at 540 Hz; with wait_for_exit one key is read and Alt+X ends the program.
void ErrorTone(Platform& p, bool wait_for_exit);

// Drops the keys typed so far, once the screen shows what they would answer:
// a notice that takes "any key" must not be answered by the first letters of
// a call typed ahead of it.
void DropTypeAhead(Keyboard& keyboard);

}  // namespace kolvarn
