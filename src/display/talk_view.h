// Talk between the station's operators on the operating screen: the one-line
// editor, the last messages and the notice of one heard.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/talk_state.h"
#include "platform/text_screen.h"
#include "screen/layout.h"

namespace kolvarn {

// The editor as drawn: its address (kTalkToAll or a PC's name), its text and
// the 1-based cursor in it.
struct TalkEditorView {
  std::string_view to;
  std::string_view text;
  size_t cursor = 1;
};
// Draws the editor over area::kTalkLine, the text scrolled to keep the
// cursor in view, and leaves the cursor there.
void DrawTalkEditor(TextScreen& s, const TalkEditorView& v);

// A message heard, as the notice line shows it: "16:42 RUN2: K3LR calling you on 20".
std::string TalkNoticeText(const TalkLine& line);
// Who to whom: "16:42 RUN1>ALL:", "16:43 RUN2>RUN1:".
std::string TalkHistoryHead(const TalkLine& line);
// The history as rows of at most `width` characters: one per message, or two
// when the text does not fit after its head (the rest indented on the second).
std::vector<std::string> TalkHistoryRows(const std::vector<TalkLine>& history, size_t width);
// Draws the history over the top of the screen, under a title row; the
// rectangle drawn, within area::kTalkHistory.
Rect DrawTalkHistory(TextScreen& s, const TalkState& talk);

}  // namespace kolvarn
