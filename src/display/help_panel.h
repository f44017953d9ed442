// The scrollable help panel on the right-hand side of the operating screen.
#pragma once

#include <array>
#include <string_view>

#include "model/program.h"

namespace kolvarn {

inline constexpr int kHelpEntryCount = 51;
extern const std::array<std::string_view, kHelpEntryCount> kHelpEntries;

void ShowHelpPanel(TextScreen& s, const HelpState& help);

// The title row back to the key that shows the panel, from column 55 where the
// panel starts (the screen first shows "Alt+H = HELP", hiding writes "Help").
void WriteHelpKeyLine(TextScreen& s, std::string_view text);
// Showing and hiding the panel belongs to the right-hand column's owner
// (actions/right_panel.h).

}  // namespace kolvarn
