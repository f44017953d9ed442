/*
 * Edits the QSO entry line: a call and a received number, with one shared 1-based cursor and
 * ActiveField telling which of the two it belongs to. An edit changes the text in p.entry first
 * and then redraws the field from it. RcvdAutoFill decides whether the predicted oblast may still
 * be written into the received field. Nothing is logged here: a complete entry with a
 * valid-looking call sets LoopState to kLog, and the main loop acts on that.
 */
#include "core/entry_line.h"

#include <algorithm>

#include "actions/entry_actions.h"
#include "actions/keyer_actions.h"
#include "actions/typed_call.h"
#include "core/key_tables.h"
#include "core/logging.h"
#include "core/sending_loops.h"
#include "display/call_checks.h"
#include "display/entry_fields.h"
#include "display/help_panel.h"
#include "display/keyer_labels.h"
#include "platform/keys.h"
#include "keyer/sender.h"
#include "keyer/transmitter.h"
#include "rules/call_analysis.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

// The cursor counts from 1, so the place after "ABC" is 4 and an empty field gives 1.
uint8_t AfterEnd(const std::string& text) { return static_cast<uint8_t>(text.size() + 1); }

bool FillsBoth(int code) { return code == kFillBoth || code == kFillCqBoth; }
bool FillsCallOnly(int code) { return code == kFillCall || code == kFillCqCall; }

// The line editor works on a size_t cursor while the entry keeps a uint8_t, hence the copy and the
// write back.
void EraseLeftInField(EntryLine& e, const LineField& field, std::string& text) {
  size_t cursor = e.Cursor;
  EraseLeft(field, text, cursor);
  e.Cursor = static_cast<uint8_t>(cursor);
}

// Returns false when the field refuses the character, so that the caller leaves drawing and flags
// alone.
bool InsertInField(EntryLine& e, const LineField& field, std::string& text, char ch) {
  size_t cursor = e.Cursor;
  const bool taken = InsertAtCursor(field, text, cursor, ch);
  e.Cursor = static_cast<uint8_t>(cursor);
  return taken;
}

void SendStoredMessage(Program& p, int slot) { SendTypingAhead(p, p.messages.Slot[slot], slot); }

}  // namespace

void ShowNotLogged(Program& p) {
  TextScreen& s = p.screen;
  SetWindow(s, area::kNotLogged);
  s.TextColor(role::kNotLogged);
  s.Write("not logged");
  NormalColours(s);
  p.op.NotLoggedShown = true;
  RestoreEntryCursor(p);
}

// DispatchKey calls this for each OPERATING key; the flag limits the refresh to the key after a
// notice was shown.
void HideNotLogged(Program& p) {
  if (!p.op.NotLoggedShown) return;
  p.op.NotLoggedShown = false;
  RefreshCallChecks(p);
}

// --- keys of the entry line and of sending ---

void ToggleNeededMult(Program& p) {
  TextScreen& s = p.screen;
  SetWindow(s, area::kNeededMultMark);
  s.TextBackground(role::kStatusBackground);
  if (p.op.NeededMultOn) {
    p.op.NeededMultOn = false;
    s.ClrScr();
  } else {
    p.op.NeededMultOn = true;
    s.TextColor(role::kNeededMult);
    s.WriteChar(static_cast<uint8_t>(glyph::kUpArrow));
    s.TextColor(role::kEntryText);
  }
  s.TextBackground(role::kEntryBackground);
}

// At the start of the received field, Backspace goes to the end of the call and turns RcvdAutoFill
// on again, so the next SwitchField puts the prediction in place of what the field holds.
void DeleteLeft(Program& p) {
  EntryLine& e = p.entry;
  if (e.ActiveField == 1) {
    if (e.Cursor > 1) {
      EraseLeftInField(e, kCallField, e.Call);
      DrawCallField(p);
      e.CallChanged = true;
      RefreshCallChecks(p);
    }
  } else if (e.Cursor > 1) {
    EraseLeftInField(e, kRcvdField, e.Rcvd);
    DrawRcvdField(p);
    // The operator has edited the number, so SwitchField must not write the prediction over it.
    e.RcvdAutoFill = false;
  } else {
    e.ActiveField = 1;
    e.Cursor = AfterEnd(e.Call);
    e.RcvdAutoFill = true;
  }
  RestoreEntryCursor(p);
}

void SwitchField(Program& p) {
  EntryLine& e = p.entry;
  if (e.ActiveField == 1) {
    // The analysis has to run before PredictedOblast is read, or the prediction would belong to an
    // earlier call.
    AnalyseEntryCall(p);
    if (e.RcvdAutoFill) e.Rcvd = p.contest.Analysis.PredictedOblast;
    e.ActiveField = 2;
    DrawRcvdField(p);
    e.Cursor = AfterEnd(e.Rcvd);
  } else {
    e.ActiveField = 1;
    e.Cursor = AfterEnd(e.Call);
  }
  RestoreEntryCursor(p);
}

void ToggleSidetone(Program& p) {
  if (p.setup.Mode == kCw) p.keyer.SidetoneOn = !p.keyer.SidetoneOn;
}

void InsertChar(Program& p, char ch) {
  EntryLine& e = p.entry;
  if (e.ActiveField == 1) {
    if (!InsertInField(e, kCallField, e.Call, ch)) return;
    DrawCallField(p);
    // The checks are not refreshed here: the entry line's key row does it right after, and while
    // sending they wait for the word gap.
    e.CallChanged = true;
  } else {
    if (!InsertInField(e, kRcvdField, e.Rcvd, ch)) return;
    DrawRcvdField(p);
    RestoreEntryCursor(p);
    e.RcvdAutoFill = false;
  }
}

// --- other editing keys ---

void EmptyActiveField(Program& p) {
  EntryLine& e = p.entry;
  e.Cursor = 1;
  if (e.ActiveField == 1) {
    e.Call.clear();
    DrawCallField(p);
    ClearPartialCheckArea(p);
    ClearWindow(p.screen, area::kDupeWindow, role::kEntryBackground, role::kEntryText);
    // The clears above selected other windows, so the call's window is selected again last.
    SetWindow(p.screen, area::kCallWindow);
  } else {
    e.Rcvd.clear();
    DrawRcvdField(p);
    // A field emptied on purpose stays empty when SwitchField comes back to it.
    e.RcvdAutoFill = false;
  }
}

void EmptyBothFields(Program& p) {
  EntryLine& e = p.entry;
  e.Call.clear();
  e.Rcvd.clear();
  ClearPartialCheckArea(p);
  ClearWindow(p.screen, area::kRcvdToLineEnd, role::kEntryBackground, role::kEntryText);
  ClearWindow(p.screen, area::kCallText, role::kEntryBackground, role::kEntryText);
  e.ActiveField = 1;
  e.Cursor = 1;
  e.RcvdAutoFill = true;
  e.EnterCount = 0;
}

void DeleteAtCursor(Program& p) {
  EntryLine& e = p.entry;
  EraseAtCursor(ActiveLineField(e), ActiveText(e), e.Cursor);
  if (e.ActiveField == 1) {
    DrawCallField(p);
    RefreshCallChecks(p);
  } else {
    DrawRcvdField(p);
    RestoreEntryCursor(p);
  }
}

void CallAndNumberToReceived(Program& p) {
  EntryLine& e = p.entry;
  if (HasTransmitter(p)) {
    if (e.IsDupe) {
      SendStoredMessage(p, msg::kF8);
    } else {
      SendStoredMessage(p, msg::kIns);
      ++e.EnterCount;
    }
  }
  // Tested after sending, because keys served during the message can change the call. A shorter
  // call keeps the cursor where it is.
  if (e.Call.size() < 3) return;
  AnalyseEntryCall(p);
  e.ActiveField = 2;
  // Unlike SwitchField, this keeps a number that is already there.
  if (e.RcvdAutoFill && e.Rcvd.empty()) {
    e.Rcvd = p.contest.Analysis.PredictedOblast;
    e.RcvdAutoFill = false;
  }
  e.Cursor = AfterEnd(e.Rcvd);
  DrawRcvdField(p);
  RestoreEntryCursor(p);
}

// Pads to at least three digits: "7" gives "008", "099" gives "100" and "0999" gives "1000". The
// length test comes before the loop, so n stays small.
std::optional<std::string> NextReceivedNumber(std::string_view rcvd) {
  if (rcvd.empty() || rcvd.size() > kRcvdMax) return std::nullopt;
  int n = 0;
  for (char c : rcvd) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  const int next = n + 1;
  // 10000 does not fit the field; cutting it to "1000" would log a wrong
  // number, so the field keeps 9999.
  if (next > 9999) return std::nullopt;
  std::string text = std::to_string(next);
  if (next <= 9) return "00" + text;
  if (next <= 99) return "0" + text;
  return text;
}

void IncrementReceivedNumber(Program& p) {
  EntryLine& e = p.entry;
  const std::optional<std::string> next = NextReceivedNumber(e.Rcvd);
  if (!next) {
    // 9999 has no next number in four digits: the short beep tells the key
    // was refused, so the operator does not take 9999 for the next one.
    if (!e.Rcvd.empty() && e.Rcvd.find_first_not_of("0123456789") == std::string::npos) {
      Beep(p.platform, 770, 50);
    }
    return;
  }
  e.Rcvd = *next;
  DrawRcvdField(p);
  // The key also works from the call field; the shared cursor then belongs to the call and must
  // not move.
  if (e.ActiveField == 2) e.Cursor = AfterEnd(e.Rcvd);
  e.RcvdAutoFill = false;
}

// With both fields filled but a doubtful call, nothing moves. Otherwise it only changes field,
// without the analysis and prediction of SwitchField.
void LogOrSwitchField(Program& p) {
  EntryLine& e = p.entry;
  if (FillsBoth(EntryFillCode(p))) {
    if (CallLooksValid(p)) p.op.LoopState = kLog;
    return;
  }
  if (e.ActiveField == 1) {
    e.ActiveField = 2;
    e.Cursor = AfterEnd(e.Rcvd);
  } else {
    e.ActiveField = 1;
    e.Cursor = AfterEnd(e.Call);
  }
}

void LogOrMoveWithoutSending(Program& p) {
  EntryLine& e = p.entry;
  const int code = EntryFillCode(p);
  if (FillsCallOnly(code)) {
    e.ActiveField = 2;
    e.Cursor = AfterEnd(e.Rcvd);
  } else if (code == kFillRcvd || code == kFillCqRcvd) {
    e.ActiveField = 1;
    e.Cursor = AfterEnd(e.Call);
  } else if (FillsBoth(code)) {
    // The fill code is read again after the call check, so logging rests on the entry as it stands
    // then.
    if (CallLooksValid(p) && FillsBoth(EntryFillCode(p))) p.op.LoopState = kLog;
  }
}

void CursorHome(Program& p) { EditEntryField(p.entry, Ext(key::kHome)); }
void CursorLeft(Program& p) { EditEntryField(p.entry, Ext(key::kLeft)); }
void CursorRight(Program& p) { EditEntryField(p.entry, Ext(key::kRight)); }
void CursorEnd(Program& p) { EditEntryField(p.entry, Ext(key::kEnd)); }

namespace {

// Completes a lone call from the prediction (when allowed) and logs a complete
// entry unless the message was stopped. Returns whether it logs.
bool CompleteAndLog(Program& p, bool fill_only_while_autofill) {
  EntryLine& e = p.entry;
  if (!CallLooksValid(p)) return false;
  if (FillsCallOnly(EntryFillCode(p))) {
    AnalyseEntryCall(p);
    const std::string& predicted = p.contest.Analysis.PredictedOblast;
    // In the autofill case the prediction may be empty; the fill test below then finds the entry
    // incomplete and nothing is logged.
    const bool fill = fill_only_while_autofill ? e.RcvdAutoFill : !predicted.empty();
    if (fill) {
      e.Rcvd = predicted;
      DrawRcvdField(p);
    }
  }
  if (!FillsBoth(EntryFillCode(p))) return false;
  // DispatchKey clears StopSending before an OPERATING key is served, so for PlusAction a set flag
  // means this key's own message was stopped.
  if (!p.keyer.StopSending) {
    p.op.LoopState = kLog;
    return true;
  }
  // Esc stopped the TU: the QSO stays open, as it stood, and says so; what
  // was typed for the next one goes with the message.
  p.sender.HeldEntryKeys.clear();
  ShowNotLogged(p);
  return false;
}

}  // namespace

// The message goes out first and the entry is judged afterwards, so what was typed during sending
// counts. CQ mode is left only if the QSO is to be logged.
void PlusAction(Program& p, int message, bool search_and_pounce_after_logging) {
  if (HasTransmitter(p)) SendMessageBeforeLogging(p, p.messages.Slot[message], SendingKeys(), message);
  if (CompleteAndLog(p, true) && search_and_pounce_after_logging) SetCqMode(p, false);
}

// ServeQueuedCommands has already sent the message, so only completion and logging remain.
void QueuedPlusRule(Program& p) { CompleteAndLog(p, false); }

}  // namespace kolvarn
