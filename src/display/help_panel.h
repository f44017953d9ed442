// The scrollable help panel on the right-hand side of the operating screen.
#pragma once

#include <array>
#include <string_view>

#include "model/program.h"

namespace kolvarn {

inline constexpr int kHelpEntryCount = 51;
extern const std::array<std::string_view, kHelpEntryCount> kHelpEntries;

void ShowHelpPanel(TextScreen& s, const HelpState& help);
void HelpPageUp(TextScreen& s, HelpState& help);
void HelpPageDown(TextScreen& s, HelpState& help);

void HideHelpPanel(Program& p);
void ToggleHelpPanel(Program& p);

}  // namespace kolvarn
