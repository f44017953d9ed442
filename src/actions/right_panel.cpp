#include "actions/right_panel.h"

#include "actions/typed_call.h"
#include "display/call_checks.h"
#include "display/help_panel.h"
#include "display/operating_screen.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

void UseCheckList(OperatingState& op, CheckListGeometry g) {
  op.CheckListTop = static_cast<uint8_t>(g.top);
  op.CheckListCapacity = static_cast<uint8_t>(g.capacity);
  op.CheckListRows = static_cast<uint8_t>(g.rows);
}

void ShowHelpPanelFromTop(Program& p) {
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

}  // namespace

RightPanel ShownPanel(const Program& p) {
  if (p.help.HelpVisible) return RightPanel::kHelp;
  if (p.op.OblastWindowShown) return RightPanel::kOblasts;
  return RightPanel::kCheckList;
}

void ToggleHelpPanel(Program& p) {
  if (p.help.HelpVisible) {
    HideHelpPanel(p);
    RefreshCallChecks(p);
    return;
  }
  p.op.OblastWindowShown = false;
  ShowHelpPanelFromTop(p);
}

void HelpPageUp(TextScreen& s, HelpState& help) {
  help.HelpScroll = help.HelpScroll == 34 ? 17 : 0;
  ShowHelpPanel(s, help);
}

void HelpPageDown(TextScreen& s, HelpState& help) {
  help.HelpScroll = help.HelpScroll == 0 ? 17 : 34;
  ShowHelpPanel(s, help);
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
  if (p.help.HelpVisible) {
    HideHelpPanel(p);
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
  if (p.help.HelpVisible) {
    HideHelpPanel(p);
    ClearWindow(p.screen, area::kRightPanel, role::kBody, role::kBodyText);
    p.screen.Write(" " + p.entry.Call);
  }
  CheckCall(p);
}

void DropHelpPanelForEditor(Program& p) {
  if (!p.help.HelpVisible) return;
  p.help.HelpVisible = false;
  ClearWindow(p.screen, area::kHelpKeyLine, role::kStatusBackground, role::kStatusBackground);
}

void DropOblastWindowForEditor(Program& p) { p.op.OblastWindowShown = false; }

void RestoreAfterEditor(Program& p) {
  HideHelpPanel(p);
  RefreshCallChecks(p);
}

}  // namespace kolvarn
