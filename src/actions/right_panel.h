// Columns 55-80 of rows 1-20 show one display at a time: the partial-check
// list with the needed multipliers under it, the help panel, the station
// panel (with a shared log), or the oblast window over a short check list (the check-call list and the radio's
// notices are drawn over whichever is up). This is the one owner of that
// column: every switch between the panels goes through here, and only here
// are HelpVisible, PanelShown, OblastWindowShown and the check list's
// geometry set.
#pragma once

#include "model/program.h"

namespace kolvarn {

enum class RightPanel { kCheckList, kHelp, kStation, kOblasts };

// The panel on top: help or the station panel (never both) covers the oblast
// window, which covers the check list.
RightPanel ShownPanel(const Program& p);

// Alt+H in the entry line and the time entry: shows the help panel from its
// first page, or hides it and lists the typed call's matches again.
void ToggleHelpPanel(Program& p);
// PgUp and PgDn while the help panel is up: its three pages of 17 entries,
// and a fourth of the station's keys while the shared log is on.
void HelpPageUp(Program& p);
void HelpPageDown(Program& p);
// The keyboard sender's Alt+H and PgUp/PgDn: its own title, and 15 entries a page.
void ToggleHelpPanelInKeyboardSender(Program& p);
void ScrollHelpPanelInKeyboardSender(Program& p, bool up);

// Alt+P with a shared log: the station panel replaces whatever holds the
// column, or goes and gives the check list its column back as help does.
void ToggleStationPanel(Program& p);
// Draws the station panel when it is up and what it shows has changed (a
// status heard, a PC's age in whole seconds, our own band): cheap otherwise.
void RefreshStationPanel(Program& p);

// Alt+O: the oblast window for the current band over a short check list,
// taking the column from the help panel; hiding gives the list the column back.
void ShowOblastWindow(Program& p);
void HideOblastWindow(Program& p);

// Alt+D: the check-call list, which starts under the typed call when it
// replaces the help panel.
void ShowCheckCallList(Program& p);

// The CW message editor covers the column: the help panel and the oblast
// window are dropped as it opens, and the check list is back when it closes.
void DropHelpPanelForEditor(Program& p);
void DropOblastWindowForEditor(Program& p);
void RestoreAfterEditor(Program& p);

}  // namespace kolvarn
