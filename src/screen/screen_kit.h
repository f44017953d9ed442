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

// The colours of the entry line and of most text: blue on light grey.
inline void NormalColours(TextScreen& s) {
  s.TextBackground(kLightGray);
  s.TextColor(kBlue);
}

struct FunctionKeyLabel {
  int x;
  std::string_view name;
  std::string_view label;
};
extern const std::array<FunctionKeyLabel, 11> kFunctionKeyLabels;

void ClearWindow(TextScreen& s, int x1, int y1, int x2, int y2, int background, int foreground);
void ClearScreen(TextScreen& s);
void DrawFrame(TextScreen& s, int x1, int y1, int x2, int y2, int colour);
void DrawKeyBox(TextScreen& s, int inner_width);
void DrawFunctionKeyBar(TextScreen& s, bool show);

void Beep(Platform& p, unsigned hz, unsigned ms);
// The Morse "?" at 540 Hz; with wait_for_exit one key is read and Alt+X ends the program.
void ErrorTone(Platform& p, bool wait_for_exit);

}  // namespace kolvarn
