// Shared drawing operations of every screen: windows, frames, the function-key
// bar and the two tones.
#pragma once

#include <array>
#include <string_view>

#include "platform/platform.h"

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

// The sixteen PC text colours; backgrounds take the first eight.
enum PcColour : int {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
  kLightGray = 7, kDarkGray = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
  kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};

// A screen rectangle, corners inclusive, in the 1-based columns and rows of Window.
struct Rect {
  int x1, y1, x2, y2;
};

// Rectangles that several screens share.
namespace area {
inline constexpr Rect kScreen{1, 1, 80, 25};
inline constexpr Rect kFunctionKeyRows{1, 23, 80, 25};
inline constexpr Rect kHelpKeyLine{55, 1, 80, 1};      // "Alt+H = HELP" over the panel
inline constexpr Rect kRightPanel{55, 2, 80, 18};      // help panel, check list
inline constexpr Rect kNeededMults{55, 19, 80, 20};    // needed multipliers, dupe's QSO
inline constexpr Rect kStatusDialog{56, 21, 79, 21};   // the keyer's one-line dialogs
inline constexpr Rect kCallWindow{20, 21, 32, 21};     // the call field and its cursor
inline constexpr Rect kSentWindow{33, 21, 37, 21};     // the sent number
inline constexpr Rect kDupeWindow{44, 21, 53, 21};     // " DUPE " and "CALL?"
inline constexpr Rect kNeededMultMark{80, 21, 80, 22};  // the Ctrl+C arrow
}  // namespace area

inline void SetWindow(TextScreen& s, Rect r) { s.Window(r.x1, r.y1, r.x2, r.y2); }

// The colours of the entry line and of most text: blue on light grey.
inline void NormalColours(TextScreen& s) {
  s.TextBackground(kLightGray);
  s.TextColor(kBlue);
}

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

struct FunctionKeyLabel {
  int x;
  std::string_view name;
  std::string_view label;
};
extern const std::array<FunctionKeyLabel, 11> kFunctionKeyLabels;

void ClearWindow(TextScreen& s, int x1, int y1, int x2, int y2, int background, int foreground);
inline void ClearWindow(TextScreen& s, Rect r, int background, int foreground) {
  ClearWindow(s, r.x1, r.y1, r.x2, r.y2, background, foreground);
}
void ClearScreen(TextScreen& s);
void DrawFrame(TextScreen& s, int x1, int y1, int x2, int y2, int colour);
void DrawKeyBox(TextScreen& s, int inner_width);
void DrawFunctionKeyBar(TextScreen& s, bool show);

void Beep(Platform& p, unsigned hz, unsigned ms);
// The Morse "?" at 540 Hz; with wait_for_exit one key is read and Alt+X ends the program.
void ErrorTone(Platform& p, bool wait_for_exit);

}  // namespace kolvarn
