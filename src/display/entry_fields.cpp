#include "display/entry_fields.h"

#include "display/call_checks.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

void DrawField(Program& p, int left, int right, const std::string& text) {
  TextScreen& s = p.screen;
  s.Window(left, kEntryRow, right, kEntryRow);
  s.TextBackground(role::kEntryBackground);
  s.TextColor(role::kEntryText);
  s.ClrScr();
  s.Write(text);
}

}  // namespace

void DrawCallField(Program& p) { DrawField(p, kCallLeft, kCallRight, p.entry.Call); }

void DrawRcvdField(Program& p) { DrawField(p, kRcvdLeft, kRcvdRight, p.entry.Rcvd); }

void ClearPartialCheckArea(Program& p) {
  const int top = p.help.HelpVisible ? 19 : p.op.CheckListTop;
  ClearWindow(p.screen, 55, top, 80, 20, kBlue, kLightGray);
  p.screen.TextBackground(role::kEntryBackground);
  p.screen.TextColor(role::kEntryText);
}

void AnalyseEntryCall(Program& p) {
  AnalyseAndShowNeededMults(p.screen, p.contest, p.ref, p.entry.Call, p.op.NeededMultOn);
}

const LineField& ActiveLineField(const EntryLine& e) {
  return e.ActiveField == 1 ? kCallField : kRcvdField;
}

std::string& ActiveText(EntryLine& e) { return e.ActiveField == 1 ? e.Call : e.Rcvd; }

bool EditEntryField(EntryLine& e, uint8_t scan) {
  size_t cursor = e.Cursor;
  const bool handled = EditCursorKey(ActiveLineField(e), ActiveText(e), cursor, scan);
  e.Cursor = static_cast<uint8_t>(cursor);
  return handled;
}

void RestoreEntryCursor(Program& p) {
  if (p.entry.ActiveField == 1) {
    p.screen.Window(kCallLeft, kEntryRow, kCallRight, kEntryRow);
  } else {
    p.screen.Window(kRcvdLeft, kEntryRow, kRcvdRight, kEntryRow);
  }
  p.screen.GotoXY(p.entry.Cursor, 1);
}

int EntryFillCode(const Program& p) {
  return (p.entry.Call.empty() ? 0 : kFillCall) + (p.entry.Rcvd.empty() ? 0 : kFillRcvd) +
         (p.keyer.CqMode ? kFillCq : 0);
}

void DrawSentNumber(const Program& p) {
  TextScreen& s = p.screen;
  SetWindow(s, area::kSentWindow);
  s.TextBackground(kLightGray);
  s.TextColor(kBlue);
  s.ClrScr();
  s.Write(p.setup.SentNumber);
}

}  // namespace kolvarn
