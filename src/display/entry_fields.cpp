/*
 * Draws the parts of the entry line and keeps the screen's window, colours and cursor ready for
 * typing. ActiveField decides both the editing rules and the window: 1 is the call, and other
 * values mean the received exchange.
 */
#include "display/entry_fields.h"

#include "display/call_checks.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

void DrawField(const Program& p, Rect field, const std::string& text) {
  TextScreen& s = p.screen;
  SetWindow(s, field);
  s.TextBackground(role::kEntryBackground);
  s.TextColor(role::kEntryText);
  s.ClrScr();
  s.Write(text);
}

}  // namespace

void DrawCallField(const Program& p) { DrawField(p, area::kCallWindow, p.entry.Call); }

void DrawRcvdField(const Program& p) { DrawField(p, area::kRcvdWindow, p.entry.Rcvd); }

void ClearPartialCheckArea(const Program& p) {
  // The panel keeps its rows, so under it clearing starts only at the needed multipliers' first
  // row.
  const int top = PanelHoldsColumn(p) ? area::kNeededMults.y1 : p.op.CheckListTop;
  ClearWindow(p.screen, area::CheckArea(top), role::kBody, role::kBodyText);
  p.screen.TextBackground(role::kEntryBackground);
  p.screen.TextColor(role::kEntryText);
}

const LineField& ActiveLineField(const EntryLine& e) {
  return e.ActiveField == 1 ? kCallField : kRcvdField;
}

void RestoreEntryCursor(const Program& p) {
  SetWindow(p.screen, p.entry.ActiveField == 1 ? area::kCallWindow : area::kRcvdWindow);
  p.screen.GotoXY(p.entry.Cursor, 1);
}

// The parts add up without overlap: a call typed in CQ mode with no exchange gives 1 + 0 + 4 = 5,
// kFillCqCall.
int EntryFillCode(const Program& p) {
  return (p.entry.Call.empty() ? 0 : kFillCall) + (p.entry.Rcvd.empty() ? 0 : kFillRcvd) +
         (p.keyer.CqMode ? kFillCq : 0);
}

void DrawSentNumber(const Program& p) {
  TextScreen& s = p.screen;
  SetWindow(s, area::kSentWindow);
  NormalColours(s);
  s.ClrScr();
  s.Write(p.setup.SentNumber);
}

}  // namespace kolvarn
