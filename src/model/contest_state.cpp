/*
 * Adds and removes QSOs in lists that share one index, so that a line, its year and its frequency
 * stay together.
 */
#include "model/contest_state.h"

#include <algorithm>

namespace kolvarn {

void AddSummaryLine(ContestState& contest, std::string_view line, std::string_view year,
                    uint32_t free_bytes) {
  // A SummaryCapacity of 0, the default, keeps no lines at all.
  const size_t limit = std::min<size_t>(contest.SummaryCapacity, kSummaryMax);
  if (contest.QsoSummaryList.size() >= limit || free_bytes < kSummaryLineBytes) return;
  // Must run before the line is appended: with 3 lines and 1 year it adds two empty years, so the
  // new year lands at index 3 beside its line.
  contest.QsoYearList.resize(contest.QsoSummaryList.size());
  contest.QsoSummaryList.emplace_back(line);
  contest.QsoYearList.emplace_back(year);
}

void EraseSummaryLine(ContestState& contest, size_t index) {
  auto& list = contest.QsoSummaryList;
  if (index >= list.size()) return;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  auto& years = contest.QsoYearList;
  if (index < years.size()) years.erase(years.begin() + static_cast<std::ptrdiff_t>(index));
  auto& frequencies = contest.QsoFrequencies;
  // The list may be shorter than the summary list; an index past its end has no entry to remove.
  if (index < frequencies.size()) {
    frequencies.erase(frequencies.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

}  // namespace kolvarn
