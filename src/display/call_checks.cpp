/*
 * Looks up the typed call among the worked ones and draws what is known about it, along with
 * notices. FindCallMatches gathers the records and DrawCallChecks shows them, adding the DUPE sign
 * and the earlier QSO when the entry is marked a dupe. That QSO, the needed multipliers and the
 * notices share one screen area, so a held notice is drawn again after the checks and newer
 * notices wait behind it.
 */
#include "display/call_checks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/entry_fields.h"
#include "logfile/log_format.h"
#include "logfile/text_columns.h"
#include "platform/text.h"
#include "rules/bands.h"
#include "rules/scoring.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

// Cuts or pads to a fixed width so that keys compare whole: at width 10, a five-character call
// gets five spaces and no longer equals a longer call that begins with it.
std::string PaddedKey(std::string_view call, size_t width) {
  std::string key(call.substr(0, width));
  key.resize(width, ' ');
  return key;
}

// Whether call occurs in the record starting at one of its first nine positions.
bool ContainsNearStart(std::string_view record, std::string_view call) {
  // Needs a non-empty call and a record of at least nine bytes; FindCallMatches turns away calls
  // under two characters.
  const char first = call.front();
  // Most records do not hold the first character at all: test eight bytes at once.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  uint64_t word = 0;
  std::memcpy(&word, record.data(), sizeof word);
  const uint64_t x = word ^ (kOnes * static_cast<uint8_t>(first));
  // The XOR turns a byte equal to the first character into 0. Subtracting 1 from 0 gives 0xFF,
  // whose high bit survives the masks; with no zero byte, the result is 0. The ninth byte does not
  // fit the word and is compared by itself.
  if (((x - kOnes) & ~x & (kOnes << 7)) == 0 && record[8] != first) return false;
  for (size_t i = 0; i < 9 && i + call.size() <= record.size(); ++i) {
    if (record[i] == first && record.compare(i, call.size(), call) == 0) return true;
  }
  return false;
}

namespace col = summary_line;

// Band, mode, time and both exchanges of a logged QSO, under " Mc  MD  UT   Sent Rcvd".
void WriteLoggedQso(TextScreen& s, std::string_view line) {
  s.Write(" ");
  s.Write(ColumnView(line, Span(col::kBand, col::kTime)));
  s.Write(" ");
  s.Write(ColumnView(line, Span(col::kSent, col::kRcvd)));
}

}  // namespace

// The matches are pointers to the records, not copies, so use them before the worked table
// changes.
CallMatches FindCallMatches(const Program& p) {
  CallMatches m;
  const std::string_view call = p.entry.Call;
  if (call.size() < 2) return m;
  const ContestState& c = p.contest;
  const std::string key = PaddedKey(call, 10);
  // The capacity is the highest position: the list holds one call more.
  const size_t capacity = std::min<size_t>(p.op.CheckListCapacity, m.listed.size() - 1);
  for (const WorkedRecord& record : c.WorkedTable) {
    const std::string_view text(record.data(), record.size());
    if (!ContainsNearStart(text, call)) continue;
    if (m.count <= capacity) m.listed[m.count++] = &record;
    // The scan goes on after the list is full because the exact call may come later. Once it is
    // found the scan ends, so partial matches behind it are not listed.
    if (text.substr(0, 10) == key) {
      m.exact = &record;
      break;
    }
  }
  // A call worked after the table was full is not listed, but it is a dupe all the same.
  if (m.exact == nullptr) m.exact = FindWorkedBeyondTable(c, call);
  return m;
}

bool PanelHoldsColumn(const Program& p) { return p.help.HelpVisible || p.roster.PanelShown; }

void DrawCallChecks(const Program& p) { DrawCallChecks(p, FindCallMatches(p)); }

void DrawCallChecks(const Program& p, const CallMatches& m) {
  TextScreen& s = p.screen;
  const EntryLine& e = p.entry;
  const OperatingState& op = p.op;
  const ContestState& c = p.contest;

  SetWindow(s, area::kDupeWindow);
  s.TextBackground(role::kEntryBackground);
  s.ClrScr();
  const bool help = PanelHoldsColumn(p);
  const int top = help ? area::kNeededMults.y1 : op.CheckListTop;
  s.TextBackground(role::kBody);
  SetWindow(s, area::CheckArea(top));
  s.ClrScr();

  if (e.Call.size() >= 2) {
    // WorkedColumn counts from 1, the record's index from 0. PrepareEntry sets it to mode + 2 *
    // band + 8: mode 1 and band 3 give column 15, index 14.
    const size_t mark = static_cast<size_t>(c.WorkedColumn - 1);
    if (!help) {
      for (size_t position = 0; position < m.count; ++position) {
        const int at = static_cast<int>(position);
        // Fills downwards, then across: with 5 rows, position 7 lands in the second column, third
        // row.
        SetWindow(s, area::CheckListCell(at / op.CheckListRows, op.CheckListTop + at % op.CheckListRows));
        s.TextColor((*m.listed[position])[mark] == '1' ? role::kWorkedCall : role::kListedCall);
        s.Write(std::string_view(m.listed[position]->data(), 10));
      }
    }
    if (e.IsDupe) {
      const std::string key = PaddedKey(e.Call, 10);
      ClearWindow(s, area::kNeededMults, role::kBody, role::kBodyText);
      s.Write(" Mc  MD  UT   Sent Rcvd");
      s.NewLine();
      s.TextColor(role::kDupeQso);
      const std::string_view band = PaddedBandLabel(p.setup.Band);
      const std::string_view mode = ModeLabel(p.setup.Mode);
      const auto& list = c.QsoSummaryList;
      // Searched from the end, so the last matching QSO in the list is shown. Without a match the
      // heading stands alone.
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (PaddedKey(it->Call, 10) == key && it->BandLabel == band && it->ModeLabel == mode) {
          WriteLoggedQso(s, FormatSummaryLine(*it));
          break;
        }
      }
      SetWindow(s, area::kDupeWindow);
      s.TextBackground(role::kDupeBackground);
      s.TextColor(role::kDupe);
      s.Write(" DUPE ");
    }
  }
  if (!p.op.HeldNotice.empty()) DrawNotice(s, p.op.HeldNotice);
  NormalColours(s);
  SetWindow(s, area::kCallWindow);
  s.GotoXY(e.Cursor, 1);
}

// Lists every QSO in the summary list whose first eight characters match, whatever its band or
// mode. Without a match the area is left as it was.
void CheckCall(const Program& p) {
  TextScreen& s = p.screen;
  const std::string key = PaddedKey(p.entry.Call, 8);
  bool any = false;
  for (const Qso& qso : p.contest.QsoSummaryList) {
    if (PaddedKey(qso.Call, 8) != key) continue;
    const std::string line = FormatSummaryLine(qso);
    if (!any) {
      ClearWindow(s, area::CheckCallArea(p.op.CheckListTop), role::kBody, role::kBodyText);
      s.Write(" Mc  MD  UT   Sent Rcvd");
      s.NewLine();
      any = true;
    }
    WriteLoggedQso(s, line);
    s.NewLine();
  }
  NormalColours(s);
  RestoreEntryCursor(p);
}

void ShowNeededMults(TextScreen& s, const ContestState& contest) {
  const size_t e = contest.Analysis.EntityIndex;
  if (e >= contest.DxccMultFlags.size()) return;
  const auto& flags = contest.DxccMultFlags[e];
  // Bands count from 1. With flags set for bands 1 and 2 only, the list starts at 3; with all set,
  // nothing is drawn.
  int first = 1;
  while (first <= kBandCount && flags[static_cast<size_t>(first)]) ++first;
  if (first > kBandCount) return;
  ClearWindow(s, area::kNeededMults, role::kBody, role::kNeededMult);
  s.WriteLn("Needed MULT on:");
  for (int b = first; b <= kBandCount; ++b) {
    if (flags[static_cast<size_t>(b)]) continue;
    s.Write(ShortBandLabel(b));
    s.Write("  ");
  }
  NormalColours(s);
}

// One column short of the area: writing its last cell would scroll it.
void DrawNotice(TextScreen& s, const std::vector<std::string>& lines) {
  constexpr Rect kNotice = area::kNeededMults;
  KeepScreenState keep(s);
  ClearWindow(s, kNotice, role::kNoticeBackground, role::kNotice);
  for (size_t row = 0; row < lines.size() && row < kNoticeRows; ++row) {
    s.GotoXY(1, static_cast<int>(row) + 1);
    s.Write(lines[row]);
  }
}

void ShowBriefNotice(Program& p, const std::string& text) { ShowNoticeLines(p, WrapWords(text, kNoticeWidth)); }

void ShowNoticeLines(Program& p, std::vector<std::string> lines) {
  if (!p.op.HeldNotice.empty()) {
    // Only the latest waiting notice is kept; it replaces an earlier one.
    p.op.NoticeBehind = std::move(lines);
    return;
  }
  DrawNotice(p.screen, lines);
}

void HoldNoticeLines(Program& p, std::vector<std::string> lines) {
  // A non-empty HeldNotice is what marks a notice as held, so an empty one gets a blank line.
  if (lines.empty()) lines.emplace_back();
  DrawNotice(p.screen, lines);
  p.op.HeldNotice = std::move(lines);
  p.op.NoticeBehind.clear();
}

// Ends the hold without erasing the text: a waiting notice is drawn over it, otherwise it stays
// until something else draws there.
void ReleaseHeldNotice(Program& p) {
  if (p.op.HeldNotice.empty()) return;
  p.op.HeldNotice.clear();
  if (p.op.NoticeBehind.empty()) return;
  DrawNotice(p.screen, p.op.NoticeBehind);
  p.op.NoticeBehind.clear();
}

}  // namespace kolvarn
