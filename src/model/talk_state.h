// Short messages between the station's operators, as this PC keeps them: the
// last ones sent and received, and those heard but not yet shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kolvarn {

// The address of a message to every PC.
inline constexpr std::string_view kTalkToAll = "*";
// How many messages the history keeps.
inline constexpr size_t kTalkHistoryLength = 10;

struct TalkLine {
  std::string Time;  // "HH:MM", UTC, as this PC's clock read when it was sent or heard
  std::string From;  // a PC's name
  std::string To;    // a PC's name, or "*" for every PC
  std::string Text;
  bool operator==(const TalkLine&) const = default;
};

struct TalkState {
  std::vector<TalkLine> History;  // oldest first, at most kTalkHistoryLength
  std::vector<TalkLine> Unshown;  // heard since the notice line last showed one
};

}  // namespace kolvarn
