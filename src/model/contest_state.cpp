#include "model/contest_state.h"

#include <algorithm>

namespace kolvarn {

void AddSummaryLine(ContestState& contest, std::string_view line, uint32_t free_bytes) {
  const size_t limit = std::min<size_t>(contest.SummaryCapacity, kSummaryMax);
  if (contest.QsoSummaryList.size() >= limit || free_bytes < kSummaryLineBytes) return;
  contest.QsoSummaryList.emplace_back(line);
}

}  // namespace kolvarn
