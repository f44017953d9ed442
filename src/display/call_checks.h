// What the operating screen tells about the call being typed: the partial-check
// list and the dupe notice, the calls already logged (Alt+D), the multipliers
// still needed, and the worked-table overflow.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "model/program.h"
#include "screen/layout.h"

namespace kolvarn {

// The worked calls that hold the typed call near their start, as the partial-
// check list shows them (at most its capacity), and the record of the call
// itself when it has one (in the table or worked beyond it).
struct CallMatches {
  std::array<const WorkedRecord*, kFullCheckList.capacity + 1> listed{};
  size_t count = 0;
  const WorkedRecord* exact = nullptr;
};
CallMatches FindCallMatches(const Program& p);

// The partial-check list of the typed call and, when EntryLine::IsDupe, the
// dupe notice with the QSO logged before; the cursor back in the call field.
// The help panel or the station panel holds rows 2-18: the partial checks
// keep to the rows under it.
bool PanelHoldsColumn(const Program& p);

void DrawCallChecks(const Program& p);
void DrawCallChecks(const Program& p, const CallMatches& matches);
// Alt+D: the logged QSOs whose call starts with the typed call's first eight characters.
void CheckCall(const Program& p);
void ShowNeededMults(TextScreen& s, const ContestState& contest);
// A brief notice in the rows of the needed multipliers (the radio's, the voice
// keyer's), broken at blanks so that an address or a file name stays whole;
// the next check of a typed call clears it.
void ShowBriefNotice(Program& p, const std::string& text);
// The notice's lines as they are to be drawn (at most kNoticeRows of
// kNoticeWidth), waiting behind a held notice.
inline constexpr size_t kNoticeWidth = static_cast<size_t>(area::kNeededMults.Width() - 1);
inline constexpr size_t kNoticeRows = static_cast<size_t>(area::kNeededMults.Height());
void ShowNoticeLines(Program& p, std::vector<std::string> lines);
// The lines in the notice's rows, whatever is held.
void DrawNotice(TextScreen& s, const std::vector<std::string>& lines);
// A notice that stays until the next key (ReleaseHeldNotice), whatever
// notice comes meanwhile; the call checks draw it again over their rows.
void HoldNoticeLines(Program& p, std::vector<std::string> lines);
// At a key: the held notice may go; the one that waited behind it is shown.
void ReleaseHeldNotice(Program& p);

}  // namespace kolvarn
