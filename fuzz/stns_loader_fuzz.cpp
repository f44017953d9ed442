// Stns.dta as a user may have edited or concatenated it: the known stations
// must stay sorted by their 10-character call and free of repeats, for the
// dupe check's binary search, and at most 5000. The dupe check then works on
// the table: a call is new once, a dupe on the same band and mode after that.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_util.h"
#include "platform/files.h"
#include "rules/reference_files.h"
#include "setup/reference_loading.h"
#include "rules/scoring.h"

using namespace kolvarn;
using kolvarn::fuzz::Fail;

namespace {

void CheckSorted(const ContestState& contest) {
  const auto& t = contest.WorkedTable;
  for (size_t i = 1; i < t.size(); ++i) {
    if (std::memcmp(t[i - 1].data(), t[i].data(), 10) >= 0) Fail("worked table out of order or repeated");
  }
}

// The shipped Stns.dta (5000 calls) less its last ten: the input's calls then
// meet the 5000-call limit.
const std::vector<WorkedRecord>& NearlyFullTable() {
  static const std::vector<WorkedRecord> table = [] {
    ContestState c;
    fuzz::FixedMemory plenty(600'000);
    for (const std::string& line : SplitLines(fuzz::ReadDataFile("Stns.dta")))
      AddKnownStations(c, plenty, line);
    c.WorkedTable.resize(c.WorkedTable.size() - 10);
    return c.WorkedTable;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [file, probes] = fuzz::SplitAtNul(fuzz::AsText(data, size));
  // The first byte of the probes (if any) picks the free memory (bit 0: plenty or
  // nearly none) and the table the file is added to (bit 1: empty or nearly full).
  const uint8_t options = probes.empty() ? 0 : static_cast<uint8_t>(probes[0]);
  fuzz::FixedMemory memory(options & 1 ? 20 : 600'000);

  ContestState contest;
  if (options & 2) contest.WorkedTable = NearlyFullTable();
  // What LoadKnownStations does with the file, without its screen message.
  for (const std::string& line : SplitLines(file)) AddKnownStations(contest, memory, line);
  CheckSorted(contest);
  if (contest.WorkedTable.size() > static_cast<size_t>(kKnownStationsMax)) Fail("more than 5000 known");
  for (const WorkedRecord& r : contest.WorkedTable) {
    if (r[10] != kKnownStationMark) Fail("known station without its mark");
    for (size_t k = 11; k < r.size(); ++k)
      if (r[k] != ' ') Fail("known station already worked");
    if (r[0] == ' ') Fail("empty call recorded");
    for (size_t k = 0; k < 10; ++k)
      if (r[k] == '\r' || r[k] == '\n') Fail("line end in a call");
  }

  // Dupe-check the probe lines (or the file's own lines) on two columns: a call is
  // a dupe exactly when its 10-character padded form was checked on that column before.
  std::vector<std::string> calls = SplitLines(probes.empty() ? file : probes.substr(1));
  if (calls.size() > 64) calls.resize(64);
  std::set<std::pair<std::string, int>> checked;
  for (const std::string& call : calls) {
    std::string padded = call.substr(0, 10);
    padded.resize(10, ' ');
    for (int column : {12, 22}) {
      const bool dupe = CheckAndMarkWorked(contest, call, column);
      if (contest.WorkedTableOverflow) return 0;
      if (dupe != checked.count({padded, column}) > 0) Fail("dupe check disagrees with the calls checked");
      checked.insert({padded, column});
      if (!CheckAndMarkWorked(contest, call, column)) Fail("a call just logged is not a dupe");
    }
    CheckSorted(contest);
  }
  return 0;
}
