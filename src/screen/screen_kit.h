// Shared drawing operations of every screen: windows, frames, the function-key
// bar, the two tones and the scrollable help panel.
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

struct HelpState {
  bool HelpVisible = false;
  int HelpScroll = 0;  // entries scrolled off above the first line: 0, 17 or 34
};

inline constexpr int kHelpEntryCount = 51;
extern const std::array<std::string_view, kHelpEntryCount> kHelpEntries;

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

void ShowHelpPanel(TextScreen& s, const HelpState& help);
void HelpPageUp(TextScreen& s, HelpState& help);
void HelpPageDown(TextScreen& s, HelpState& help);

}  // namespace kolvarn
