/*
 * Shows the text being keyed on the log frame's bottom line and fills what it leaves free with the
 * frame's line character.
 */
#include "display/keyed_text.h"

#include <string>
#include <string_view>

#include "screen/layout.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {
constexpr uint8_t kFrameLine = 196;
}  // namespace

void DrawKeyedText(const Program& p) {
  TextScreen& s = p.screen;
  KeepScreenState keep(s);
  SetWindow(s, area::kKeyedText);
  s.TextBackground(role::kBody);
  int cells = 0;
  const std::string_view text = p.sender.KeyedText;
  if (!text.empty()) {
    // A blank either side keeps the text clear of the line.
    constexpr size_t kRoom = area::kKeyedTextWidth - 2;
    const std::string_view tail = text.size() > kRoom ? text.substr(text.size() - kRoom) : text;
    s.TextColor(role::kKeyedText);
    s.WriteChar(' ');
    s.Write(tail);
    s.WriteChar(' ');
    cells = static_cast<int>(tail.size()) + 2;
  }
  s.TextColor(role::kFrame);
  // Counts on from the cells already written: a text of 5 characters takes 7 with its blanks, and
  // an empty one starts at 0, which restores the whole line.
  for (; cells < area::kKeyedTextWidth; ++cells) s.WriteChar(kFrameLine);
}

}  // namespace kolvarn
