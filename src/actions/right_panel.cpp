/*
 * Switches the right side of the screen between the help panel, the station panel, the oblast
 * window and the check list. Flags in p.help, p.roster and p.op record what is shown, and the
 * check list's top, capacity and rows in p.op must match the space left to it. Hiding a panel
 * therefore restores the geometry first, and the call checks are redrawn after that.
 */
#include "actions/right_panel.h"

#include "actions/station_status_out.h"
#include "actions/typed_call.h"
#include "display/call_checks.h"
#include "display/help_panel.h"
#include "display/operating_screen.h"
#include "display/station_panel.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

void UseCheckList(OperatingState& op, CheckListGeometry g) {
  op.CheckListTop = static_cast<uint8_t>(g.top);
  op.CheckListCapacity = static_cast<uint8_t>(g.capacity);
  op.CheckListRows = static_cast<uint8_t>(g.rows);
}

// Emptying PanelLines also makes the next showing draw afresh, since RefreshStationPanel skips
// lines equal to those kept.
void DropStationPanel(StationRosterState& r) {
  r.PanelShown = false;
  r.PanelLines.clear();
}

void ShowHelpPanelFromTop(Program& p) {
  DropStationPanel(p.roster);
  p.help.HelpVisible = true;
  p.help.HelpScroll = 0;
  ShowHelpPanel(p.screen, p.help);
}

// Hiding the help panel always gives the full check list its geometry back.
void HideHelpPanel(Program& p) {
  p.help.HelpVisible = false;
  WriteHelpKeyLine(p.screen, "Alt+H = Help");
  UseCheckList(p.op, kFullCheckList);
  NormalColours(p.screen);
}

// As hiding help does: the title row's key and the full check list back.
void HideStationPanel(Program& p) {
  DropStationPanel(p.roster);
  WriteHelpKeyLine(p.screen, "Alt+H = Help");
  UseCheckList(p.op, kFullCheckList);
  NormalColours(p.screen);
}

// The pages the help panel has: a fourth with the station's keys.
int HelpPages(const Program& p) { return p.platform.station != nullptr ? kHelpPagesWithStation : kHelpPages; }

}  // namespace

// The order matters: the keyboard sender can open help without clearing OblastWindowShown, and
// help then wins.
RightPanel ShownPanel(const Program& p) {
  if (p.help.HelpVisible) return RightPanel::kHelp;
  if (p.roster.PanelShown) return RightPanel::kStation;
  if (p.op.OblastWindowShown) return RightPanel::kOblasts;
  return RightPanel::kCheckList;
}

void ToggleHelpPanel(Program& p) {
  if (p.help.HelpVisible) {
    HideHelpPanel(p);
    RefreshCallChecks(p);
    return;
  }
  // Only the flag is cleared here; the check list keeps its short geometry until HideHelpPanel
  // restores the full one.
  p.op.OblastWindowShown = false;
  ShowHelpPanelFromTop(p);
}

// A page's first entry; the keyboard sender's pages of 15 leave others.
void HelpPageUp(Program& p) {
  HelpState& help = p.help;
  constexpr int kSecond = kHelpPageRows, kThird = 2 * kHelpPageRows, kFourth = 3 * kHelpPageRows;
  // Fourth goes to third, third to second, and any other position to the top.
  help.HelpScroll = help.HelpScroll == kFourth ? kThird : help.HelpScroll == kThird ? kSecond : 0;
  ShowHelpPanel(p.screen, help);
}

void HelpPageDown(Program& p) {
  HelpState& help = p.help;
  constexpr int kSecond = kHelpPageRows, kThird = 2 * kHelpPageRows, kFourth = 3 * kHelpPageRows;
  // The fourth page is reached only from the third, and stays put when already there. Without a
  // station, paging down stops at the third.
  const bool fourth = HelpPages(p) > kHelpPages && (help.HelpScroll == kThird || help.HelpScroll == kFourth);
  help.HelpScroll = help.HelpScroll == 0 ? kSecond : fourth ? kFourth : kThird;
  ShowHelpPanel(p.screen, help);
}

void ToggleStationPanel(Program& p) {
  if (p.platform.station == nullptr) return;
  if (p.roster.PanelShown) {
    HideStationPanel(p);
    RefreshCallChecks(p);
    return;
  }
  p.help.HelpVisible = false;
  p.op.OblastWindowShown = false;
  p.roster.PanelShown = true;
  p.roster.PanelLines.clear();
  RefreshStationPanel(p);
}

void RefreshStationPanel(Program& p) {
  StationRosterState& r = p.roster;
  if (!r.PanelShown) return;
  std::vector<PanelLine> lines = StationPanelLines(OurStatus(p), r.Pcs, p.platform.timer.NowUs());
  // Unchanged lines are not redrawn, but an empty list is, as it would equal the emptied
  // PanelLines of a panel just opened.
  if (lines == r.PanelLines && !lines.empty()) return;
  r.PanelLines = std::move(lines);
  // A refresh can come while another window is in use, so its state is kept round the drawing.
  KeepScreenState keep(p.screen);
  DrawStationPanel(p.screen, r.PanelLines);
}

void ToggleHelpPanelInKeyboardSender(Program& p) {
  if (!p.help.HelpVisible) {
    ShowHelpPanelFromTop(p);
    return;
  }
  p.help.HelpVisible = false;
  WriteHelpKeyLine(p.screen, "Alt+H = HELP");
  ClearWindow(p.screen, area::kRightPanel, role::kBody, role::kBody);
}

void ScrollHelpPanelInKeyboardSender(Program& p, bool up) {
  HelpState& h = p.help;
  if (!h.HelpVisible) return;
  // Steps run 0, 15, 30 and back. Down is refused from 16 on and up below 15, so the scroll stays
  // within 0 to 30.
  if (up && h.HelpScroll > 14) {
    h.HelpScroll -= 15;
  } else if (!up && h.HelpScroll < 16) {
    h.HelpScroll += 15;
  } else {
    return;
  }
  ShowHelpPanel(p.screen, h);
}

void ShowOblastWindow(Program& p) {
  if (p.help.HelpVisible || p.roster.PanelShown) {
    // Hiding either panel sets the full check list geometry, so this must come before UseCheckList
    // picks the shorter one below.
    if (p.help.HelpVisible) HideHelpPanel(p);
    if (p.roster.PanelShown) HideStationPanel(p);
    ClearWindow(p.screen, area::kUnderOblasts, role::kBody, role::kBody);
  }
  p.op.OblastWindowShown = true;
  UseCheckList(p.op, kCheckListUnderOblasts);
  DrawOblastWindow(p);
}

void HideOblastWindow(Program& p) {
  p.op.OblastWindowShown = false;
  UseCheckList(p.op, kFullCheckList);
  RefreshCallChecks(p);
}

void ShowCheckCallList(Program& p) {
  if (p.help.HelpVisible || p.roster.PanelShown) {
    if (p.help.HelpVisible) HideHelpPanel(p);
    if (p.roster.PanelShown) HideStationPanel(p);
    ClearWindow(p.screen, area::kRightPanel, role::kBody, role::kBodyText);
    // The clearing wiped the panel, so the call is written again before CheckCall runs.
    p.screen.Write(" " + p.entry.Call);
  }
  CheckCall(p);
}

// Leaves the check list geometry alone; RestoreAfterEditor sets it once the editor closes.
void DropHelpPanelForEditor(Program& p) {
  if (!p.help.HelpVisible && !p.roster.PanelShown) return;
  p.help.HelpVisible = false;
  DropStationPanel(p.roster);
  ClearWindow(p.screen, area::kHelpKeyLine, role::kStatusBackground, role::kStatusBackground);
}

void DropOblastWindowForEditor(Program& p) { p.op.OblastWindowShown = false; }

void RestoreAfterEditor(Program& p) {
  // Runs even if help was not open, because it also brings back the key line and the full check
  // list after a dropped station panel or oblast window.
  HideHelpPanel(p);
  RefreshCallChecks(p);
}

}  // namespace kolvarn
