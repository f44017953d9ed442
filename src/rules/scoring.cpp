/*
 * Scores QSOs one at a time against the running state in ContestState: worked marks, multiplier
 * flags and counters per band, with index 7 for the totals. ScoreLoggedQso counts the QSO, asks
 * CheckAndMarkWorked whether it is a dupe, and lets ScoreQso add points and multipliers if not.
 * Results depend on order, since the first QSO with an entity or oblast on a band takes the
 * multiplier. Scoring a log again therefore needs ResetScoring first, and the own-station facts
 * must be set before any points are computed.
 */
#include "rules/scoring.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "model/records.h"
#include "platform/text.h"
#include "rules/bands.h"
#include "rules/call_analysis.h"

namespace kolvarn {

const std::array<OblastAlias, 18> kOblastAliases = {{
    {"MS", "MA"}, {"KZ", "KG"}, {"PR", "PM"}, {"RZ", "RA"}, {"RY", "RA"}, {"KD", "KR"},
    {"LE", "LO"}, {"ME", "MR"}, {"HB", "HK"}, {"YR", "JA"}, {"AT", "GA"}, {"AS", "AO"},
    {"EV", "EA"}, {"EN", "EW"}, {"NE", "NO"}, {"SH", "YA"}, {"CC", "CN"}, {"YN", "JN"},
}};

namespace {

// Orders records by their first 10 bytes, the blank-padded call, and ignores the marks. Both
// worked lists must stay sorted this way for the binary searches.
bool KeyLess(const WorkedRecord& record, const WorkedRecord& key) {
  return std::memcmp(record.data(), key.data(), 10) < 0;
}

bool IsKnownOnly(const WorkedRecord& r) {
  // Index 10 is also the mark of band 1 with mode 1 (column 11), so a '1' there means worked. A
  // known station worked elsewhere fails the blank test below instead.
  if (r[10] != kKnownStationMark) return false;
  return std::all_of(r.begin() + 11, r.end(), [](char c) { return c == ' '; });
}

// Frees a slot in a full table by dropping the known-but-unworked record nearest
// to the insertion point: a known station only helps the partial check, a worked
// call keeps a dupe from being scored twice. Returns the insertion point after the
// removal, or -1 when every record has been worked.
std::ptrdiff_t MakeRoom(std::vector<WorkedRecord>& table, ptrdiff_t at) {
  const ptrdiff_t size = static_cast<ptrdiff_t>(table.size());
  // Looks outwards in turn: at, at-1, at+1, at-2 and so on. Dropping a record before the insertion
  // point shifts it down by one: with at = 5 and index 3 dropped, the new record goes to 4.
  for (ptrdiff_t d = 0; at + d < size || at - d > 0; ++d) {
    if (at + d < size && IsKnownOnly(table[static_cast<size_t>(at + d)])) {
      table.erase(table.begin() + at + d);
      return at;
    }
    if (at - d - 1 >= 0 && IsKnownOnly(table[static_cast<size_t>(at - d - 1)])) {
      table.erase(table.begin() + at - d - 1);
      return at - 1;
    }
  }
  return -1;
}

}  // namespace

// Returns true only for a dupe; otherwise it leaves the call marked in that column. Calls are
// compared by their first 10 characters, so longer ones that agree that far share a record.
bool CheckAndMarkWorked(ContestState& contest, std::string_view call, int worked_column) {
  WorkedRecord key;
  key.fill(' ');
  std::memcpy(key.data(), call.data(), std::min<size_t>(call.size(), 10));
  const size_t mark = static_cast<size_t>(worked_column - 1);
  if (mark < 10 || mark >= key.size()) return false;

  auto& table = contest.WorkedTable;
  std::ptrdiff_t at = static_cast<ptrdiff_t>(table.size());
  // A key beyond the last record goes straight to the end. Otherwise the last record is not less
  // than the key, so the search always finds a record to compare.
  if (!table.empty() && !KeyLess(table.back(), key)) {
    const auto found = std::lower_bound(table.begin(), table.end(), key, KeyLess);
    if (std::memcmp(found->data(), key.data(), 10) == 0) {
      if ((*found)[mark] == '1') return true;
      (*found)[mark] = '1';
      return false;
    }
    at = found - table.begin();
  }
  if (table.size() >= static_cast<size_t>(kWorkedTableMax)) {
    // A full table stays full until the reset, so a call that went into the second list is always
    // looked up there first. This keeps a call out of both lists at once.
    auto& beyond = contest.WorkedBeyondTable;
    const auto there = std::lower_bound(beyond.begin(), beyond.end(), key, KeyLess);
    const bool known_beyond = there != beyond.end() && std::memcmp(there->data(), key.data(), 10) == 0;
    if (known_beyond) {
      if ((*there)[mark] == '1') return true;
      (*there)[mark] = '1';
      return false;
    }
    at = MakeRoom(table, at);
    if (at < 0) {
      // No record could be dropped, so the call goes into the sorted second list. The QSO is still
      // new and the result is false.
      contest.WorkedTableOverflow = true;
      key[mark] = '1';
      beyond.insert(there, key);
      return false;
    }
  }
  key[mark] = '1';
  table.insert(table.begin() + at, key);
  return false;
}

// The pointer refers into WorkedBeyondTable and holds only until that list changes; null means the
// call is not in it.
const WorkedRecord* FindWorkedBeyondTable(const ContestState& contest, std::string_view call) {
  WorkedRecord key;
  key.fill(' ');
  std::memcpy(key.data(), call.data(), std::min<size_t>(call.size(), 10));
  const auto& beyond = contest.WorkedBeyondTable;
  const auto there = std::lower_bound(beyond.begin(), beyond.end(), key, KeyLess);
  if (there == beyond.end() || std::memcmp(there->data(), key.data(), 10) != 0) return nullptr;
  return &*there;
}

int OblastPosition(const ReferenceTables& ref, std::string_view code) {
  // Binary search over entries 1 to kOblastCount, which must be in ascending order. Index 0 is
  // never read, so 0 can mean "not found".
  int low = 1, high = kOblastCount;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const std::string& at = ref.OblastList[static_cast<size_t>(middle)];
    if (at == code) return middle;
    if (code < std::string_view(at)) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return 0;
}

// A code without an alias comes back unchanged as a view of the caller's text, so the result must
// not outlive that text.
std::string_view OblastCountedAs(std::string_view received) {
  for (const OblastAlias& a : kOblastAliases) {
    if (received == a.Received) return a.CountedAs;
  }
  return received;
}

int QsoPoints(uint16_t own_entity, char own_continent, uint16_t entity, bool is_home,
              char worked_continent) {
  // The order of the tests matters: a home call worked by a station whose entity is above 6 gives
  // 10 points, whatever the continents.
  if (own_entity > 6 && is_home) return 10;
  if (worked_continent != own_continent) return 5;
  // Entity 5 counts as 6, just as AnalyseOwnCall stores the own entity, so on one continent 5
  // worked from 6 gives 2 points, not 3.
  const uint16_t worked = entity == 5 ? 6 : entity;
  return worked == own_entity ? 2 : 3;
}

void ScoreQso(ContestState& contest, const ReferenceTables& ref, int band,
              std::string_view received_oblast, QsoScoreColumns& columns, std::string& rcvd) {
  const uint16_t e = contest.Analysis.EntityIndex;
  if (e < 1 || e > kEntitiesMax || band < 1 || band > kBandCount) return;
  const size_t b = static_cast<size_t>(band);
  BandCounters& on_band = contest.BandScore[b];
  BandCounters& total = contest.BandScore[7];

  // The label is filled in only for the QSO that brings the multiplier; later ones with this
  // entity on this band leave it untouched.
  if (!contest.DxccMultFlags[e][b]) {
    contest.DxccMultFlags[e][b] = true;
    ++on_band.DxccMults;
    ++total.DxccMults;
    columns.DxccLabel = EntityLabelOf(ref, e);
  }

  const int points = QsoPoints(contest.OwnEntity, contest.OwnContinent, e, contest.Analysis.IsHome,
                               ContinentCodeOf(ref, e));

  if (contest.Analysis.IsHome) {
    // The alias is resolved before the flag is tested, so two codes for one oblast give a single
    // multiplier per band.
    const std::string_view code = OblastCountedAs(received_oblast);
    const int k = OblastPosition(ref, code);
    if (k > 0) {
      if (!contest.OblastMultFlags[static_cast<size_t>(k)][b]) {
        contest.OblastMultFlags[static_cast<size_t>(k)][b] = true;
        ++on_band.OblastMults;
        ++total.OblastMults;
        columns.OblastColumn = std::string(code);
      }
    } else {
      // An unknown oblast costs only the multiplier; the points below still count. The fourth
      // character flags it: "001" becomes "001?".
      if (rcvd.size() < 4) rcvd.resize(4, ' ');
      rcvd[3] = '?';
    }
  }

  on_band.Points += points;
  total.Points += points;
  columns.PointsText = std::to_string(points);
  if (points < 10) columns.PointsText.insert(0, 1, ' ');
}

bool ScoreLoggedQso(ContestState& contest, const ReferenceTables& ref, const CallAnalysis& analysis,
                    Qso& qso) {
  const std::string oblast = !qso.Rcvd.empty() && IsLetter(qso.Rcvd[0])
                                 ? Padded(qso.Rcvd.substr(0, 2), 2)
                                 : std::string("  ");
  QsoScoreColumns columns;
  // A band outside the range is counted on the nearest one, which keeps the counter index and the
  // worked column valid.
  const int band = std::clamp(qso.Band, 1, kBandCount);
  BandCounters& on_band = contest.BandScore[static_cast<size_t>(band)];
  BandCounters& total = contest.BandScore[7];
  if (qso.Mode == kSsb) {
    ++on_band.QsosSsb;
    ++total.QsosSsb;
  } else {
    ++on_band.QsosCw;
    ++total.QsosCw;
  }
  const bool dupe = CheckAndMarkWorked(contest, qso.Call, WorkedColumnOf(band, qso.Mode));
  // Dupes and calls without an entity are already in the QSO counts above but earn nothing more;
  // their columns keep the defaults.
  if (!dupe && analysis.EntityIndex != 0) {
    // ScoreQso reads the analysis from the contest state, so this QSO's is lent to it and the
    // previous one is put back afterwards.
    const CallAnalysis saved = contest.Analysis;
    contest.Analysis = analysis;
    ScoreQso(contest, ref, band, oblast, columns, qso.Rcvd);
    contest.Analysis = saved;
  }
  qso.Points = columns.PointsText;
  qso.Dxcc = Padded(columns.DxccLabel, 4);
  qso.Oblast = columns.OblastColumn;
  return dupe;
}

void ResetScoring(ContestState& contest) {
  contest.BandScore.fill(BandCounters{});
  for (auto& row : contest.DxccMultFlags) row.fill(false);
  for (auto& row : contest.OblastMultFlags) row.fill(false);
  auto& table = contest.WorkedTable;
  // Records whose index 10 still holds the known-station mark survive, with their later marks
  // blanked; the rest go. Erasing keeps the sort order.
  std::erase_if(table, [](const WorkedRecord& r) { return r[10] != kKnownStationMark; });
  for (WorkedRecord& r : table) std::fill(r.begin() + 11, r.end(), ' ');
  contest.WorkedTableOverflow = false;
  contest.WorkedBeyondTable.clear();
}

}  // namespace kolvarn
