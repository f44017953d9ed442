/*
 * Decides which talk messages concern this PC, builds the message the operator's typed line stands
 * for, and trims the history. Addresses come from the roster, where PCs that are gone are left
 * out.
 */
#include "station/talk.h"

#include <algorithm>

#include "platform/text.h"

namespace kolvarn {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToUpper(x) == ToUpper(y); });
}

}  // namespace

bool TalkIsForUs(const TalkMessage& m, std::string_view us) {
  return m.From != us && (m.To == kTalkToAll || m.To == us);
}

std::vector<std::string> TalkTargets(const Roster& roster, uint64_t now_us) {
  std::vector<std::string> targets = {std::string(kTalkToAll)};
  for (const RosterEntry& pc : roster) {
    if (!IsGone(pc, now_us)) targets.push_back(pc.Status.Station);
  }
  return targets;
}

std::optional<TalkMessage> AddressTalk(std::string_view us, std::string_view to, std::string_view typed,
                                       const std::vector<std::string>& pcs) {
  TalkMessage m{std::string(us), std::string(to), {}};
  std::string text = CleanTalkText(typed);
  std::string_view said = Trimmed(text);
  const size_t colon = said.find(':');
  // "run2: hi" has the single word "run2" before its colon and may be an address; "call me: now"
  // has a blank there and stays text as a whole.
  if (colon != std::string_view::npos && said.substr(0, colon).find(' ') == std::string_view::npos) {
    const std::string_view word = said.substr(0, colon);
    const auto named = std::find_if(pcs.begin(), pcs.end(), [&](const std::string& pc) { return SameName(pc, word); });
    if (named != pcs.end() || SameName(word, "ALL")) {
      // The PC's own spelling is taken, not the typed one, because TalkIsForUs compares names
      // exactly. A PC called "all" wins over the general address.
      m.To = named != pcs.end() ? *named : std::string(kTalkToAll);
      said = Trimmed(said.substr(colon + 1));
    }
  }
  // Tested after the address is removed, so "RUN2:" alone sends nothing.
  if (said.empty()) return std::nullopt;
  m.Text = std::string(said);
  return m;
}

void KeepTalk(TalkState& talk, TalkLine line) {
  talk.History.push_back(std::move(line));
  if (talk.History.size() > kTalkHistoryLength) {
    talk.History.erase(talk.History.begin(), talk.History.end() - static_cast<std::ptrdiff_t>(kTalkHistoryLength));
  }
}

}  // namespace kolvarn
