#include "actions/typed_call.h"

#include "display/call_checks.h"
#include "rules/call_analysis.h"
#include "screen/screen_kit.h"

namespace kolvarn {

void RefreshCallChecks(Program& p) {
  EntryLine& e = p.entry;
  p.contest.Analysis.PredictedOblast.clear();
  if (e.Call.size() < 2) {
    e.RcvdAutoFill = true;
    DrawCallChecks(p, CallMatches{});
    return;
  }
  const CallMatches matches = FindCallMatches(p);
  const size_t mark = static_cast<size_t>(p.contest.WorkedColumn - 1);
  e.IsDupe = matches.exact != nullptr && (*matches.exact)[mark] == '1';
  DrawCallChecks(p, matches);
}

void AnalyseAndShowNeededMults(TextScreen& s, ContestState& contest, const ReferenceTables& ref,
                               std::string_view call, bool show_needed_mults) {
  AnalyseCall(contest, ref, call);
  if (show_needed_mults && call.size() >= 2 && contest.Analysis.EntityIndex > 0) {
    ShowNeededMults(s, contest);
  }
}

void AnalyseEntryCall(Program& p) {
  AnalyseAndShowNeededMults(p.screen, p.contest, p.ref, p.entry.Call, p.op.NeededMultOn);
}

void ShowWorkedTableFullOnce(Platform& p, ContestState& contest) {
  if (!contest.WorkedTableOverflow || contest.WorkedTableFullReported) return;
  contest.WorkedTableFullReported = true;
  TextScreen& s = p.screen;
  const int x1 = s.WindowLeft(), y1 = s.WindowTop(), x2 = s.WindowRight(), y2 = s.WindowBottom();
  const int fg = s.Foreground(), bg = s.Background();
  ClearWindow(s, area::kStatusNotice, role::kStatusBackground, role::kStatusWarning);
  s.Write("Worked-call list full");
  ErrorTone(p, false);
  s.Window(x1, y1, x2, y2);
  s.TextColor(fg);
  s.TextBackground(bg);
}

}  // namespace kolvarn
