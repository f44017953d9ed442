/*
 * Formats talk messages and draws them as a one-line editor or a history box. The text functions
 * touch no screen; DrawTalkHistory has its rows broken to width first, because their number
 * decides how tall the box is. Editor and history show the to-all address alike, as ALL.
 */
#include "display/talk_view.h"

#include <algorithm>

#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

std::string ShownAddress(std::string_view to) { return to == kTalkToAll ? std::string("ALL") : std::string(to); }

constexpr std::string_view kHistoryTitle = " Talk: the last messages, oldest first";
constexpr std::string_view kHistoryKey = "any key closes ";
constexpr std::string_view kNoTalk = "No talk sent or heard yet";
constexpr size_t kHistoryLeft = 2;  // a blank column before the rows

}  // namespace

void DrawTalkEditor(TextScreen& s, const TalkEditorView& v) {
  ClearWindow(s, area::kTalkLine, role::kTalkBackground, role::kTalkText);
  s.Write(" To ");
  s.TextColor(role::kTalkTarget);
  const std::string to = ShownAddress(v.to);
  s.Write(to);
  s.TextColor(role::kTalkText);
  s.Write(": ");
  // The cells taken by " To ", the address and ": ". They must stay below the line's width, as
  // room is unsigned.
  const size_t head = 4 + to.size() + 2;
  const size_t room = static_cast<size_t>(area::kTalkLineWidth) - head;
  // The cursor's cell is one of the room's: past the text it stands after it.
  const size_t first = v.cursor > room ? v.cursor - room : 0;
  if (first < v.text.size()) s.Write(v.text.substr(first, room));
  // With room 60 and the cursor at 65, first is 5 and the cursor stands in the room's last cell.
  s.GotoXY(static_cast<int>(head + v.cursor - first), 1);
}

std::string TalkNoticeText(const TalkLine& line) { return line.Time + " " + line.From + ": " + line.Text; }

std::string TalkHistoryHead(const TalkLine& line) {
  return line.Time + " " + line.From + ">" + ShownAddress(line.To) + ":";
}

std::vector<std::string> TalkHistoryRows(const std::vector<TalkLine>& history, size_t width) {
  std::vector<std::string> rows;
  for (const TalkLine& line : history) {
    std::string row = TalkHistoryHead(line) + " ";
    const size_t room = width > row.size() ? width - row.size() : 0;
    if (line.Text.size() <= room) {
      rows.push_back(row + line.Text);
      continue;
    }
    // Broken at the last blank that fits, or cut where none does.
    size_t cut = line.Text.rfind(' ', room);
    // A blank at index room itself counts, since exactly room characters precede it. With room 14,
    // "K3LR calling you on 20" breaks at index 12, before "you".
    if (cut == std::string::npos || cut == 0) cut = room;
    rows.push_back(row + line.Text.substr(0, cut));
    const size_t rest = line.Text.find_first_not_of(' ', cut);
    // A message gets two rows at most: text beyond the second is dropped. The indent is why width
    // must be at least 2.
    if (rest != std::string::npos) rows.push_back("  " + line.Text.substr(rest, width - 2));
  }
  return rows;
}

Rect DrawTalkHistory(TextScreen& s, const TalkState& talk) {
  const Rect box = area::kTalkHistory;
  // Rows start at column 2, so a box 80 wide gives 77 characters, ending at column 78.
  const size_t width = static_cast<size_t>(box.Width()) - 2 * kHistoryLeft + 1;
  std::vector<std::string> rows = TalkHistoryRows(talk.History, width);
  if (rows.empty()) rows.emplace_back(kNoTalk);
  const int height = std::min(box.Height(), static_cast<int>(rows.size()) + 1);
  const Rect drawn{box.x1, box.y1, box.x2, box.y1 + height - 1};
  ClearWindow(s, RowSpan(box.x1, box.x2, box.y1), role::kTalkTitleBackground, role::kTalkTitle);
  s.Write(kHistoryTitle);
  s.GotoXY(box.Width() - static_cast<int>(kHistoryKey.size()), 1);
  s.Write(kHistoryKey);
  ClearWindow(s, Rect{box.x1, box.y1 + 1, box.x2, drawn.y2}, role::kTalkBackground, role::kTalkText);
  for (int i = 0; i + 1 < height; ++i) {
    s.GotoXY(static_cast<int>(kHistoryLeft), i + 1);
    s.Write(rows[static_cast<size_t>(i)]);
  }
  return drawn;
}

}  // namespace kolvarn
