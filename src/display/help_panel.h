// The scrollable help panel on the right-hand side of the operating screen.
#pragma once

#include <array>
#include <string_view>

#include "model/program.h"

namespace kolvarn {

inline constexpr int kHelpEntryCount = 51;
extern const std::array<std::string_view, kHelpEntryCount> kHelpEntries;

// Three pages of 17 rows; a fourth, of the station's keys, while the shared
// log is on.
inline constexpr int kHelpPageRows = 17;
inline constexpr int kHelpPages = 3;
inline constexpr int kHelpPagesWithStation = 4;
// The fourth page's entries; the rows of the keys they name carry them.
namespace station_help {
inline constexpr std::string_view kPanel = "Alt+P   Station panel";
inline constexpr std::string_view kTalk = "Alt+G   Talk to the PCs";
inline constexpr std::string_view kTalkHistory = "Alt+R   Last 10 talk msgs";
}  // namespace station_help
extern const std::array<std::string_view, 3> kStationHelpEntries;

void ShowHelpPanel(TextScreen& s, const HelpState& help);

// The title row back to the key that shows the panel, from column 55 where the
// panel starts (the screen first shows "Alt+H = HELP", hiding writes "Help").
void WriteHelpKeyLine(TextScreen& s, std::string_view text);
// Showing and hiding the panel belongs to the right-hand column's owner
// (actions/right_panel.h).

}  // namespace kolvarn
