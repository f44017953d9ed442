// An old log as a user may have edited it (or as a crash left it), replayed at
// start-up: every rebuilt QSO line has the log's fixed 74-character layout and
// is itself a QSO line, the counters add up, the worked table stays sorted, and
// replaying the rebuilt lines again gives the same lines and the same score
// (where each field is one word, as the program writes them).
// Replayed once for a foreign and once for a home-country own call.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_util.h"
#include "logfile/replay.h"
#include "rules/call_analysis.h"
#include "rules/reference_files.h"

using namespace kolvarn;
using kolvarn::fuzz::Fail;

namespace {

const ReferenceTables& Tables() {
  static const ReferenceTables ref = [] {
    ReferenceTables r;
    BuildDxccTable(r, fuzz::ReadDataFile("DXCC.lst"));
    BuildPrefixOblastMap(r);
    BuildOblastList(r);
    return r;
  }();
  return ref;
}

struct ReplayRun {
  ContestState contest;
  StationSetup setup;
  ClockState clock;
  OperatingState op;
  std::string lines;
  ReplayResult result;

  ReplayRun(std::string_view own_call, std::string_view old_log) {
    contest.SummaryCapacity = kSummaryMax;
    setup.OwnCall = std::string(own_call);
    AnalyseOwnCall(contest, Tables(), setup.OwnCall, setup.SentNumber);
    const ReplayRecords r{contest, Tables(), setup, clock, op};
    result = ReplayLogContent(r, old_log, lines);
  }
};

void Check(const ReplayRun& run) {
  const ContestState& c = run.contest;
  size_t count = 0;
  for (size_t at = 0; at < run.lines.size(); ++count) {
    const size_t end = run.lines.find("\r\n", at);
    if (end == std::string::npos) Fail("rebuilt line without CR LF");
    const std::string_view line = std::string_view(run.lines).substr(at, end - at);
    if (line.size() != 74) Fail("rebuilt line is not 74 characters");
    if (!IsQsoLine(line)) Fail("rebuilt line is no QSO line");
    at = end + 2;
  }
  if (count != static_cast<size_t>(run.result.QsosReplayed)) Fail("lines written != QSOs replayed");
  if (run.result.QsosReplayed > run.result.LinesRead) Fail("more QSOs than lines");
  const BandCounters& total = c.BandScore[7];
  if (total.QsosCw + total.QsosSsb != run.result.QsosReplayed) Fail("QSO totals");
  BandCounters sum;
  for (int b = 1; b <= kBandCount; ++b) {
    const BandCounters& on = c.BandScore[static_cast<size_t>(b)];
    sum.QsosCw += on.QsosCw;
    sum.QsosSsb += on.QsosSsb;
    sum.Points += on.Points;
    sum.DxccMults += on.DxccMults;
    sum.OblastMults += on.OblastMults;
  }
  if (!(sum == total)) Fail("band counters do not add up to the totals");
  if (c.QsoSummaryList.size() != std::min<size_t>(count, kSummaryMax)) Fail("summary lines");
  for (size_t i = 1; i < c.WorkedTable.size(); ++i) {
    if (std::memcmp(c.WorkedTable[i - 1].data(), c.WorkedTable[i].data(), 10) >= 0)
      Fail("worked table out of order");
  }
  if (run.setup.Band < 1 || run.setup.Band > kBandCount) Fail("band");
  if (run.setup.Mode != kCw && run.setup.Mode != kSsb) Fail("mode");
  if (run.setup.SentNumber.size() > 4 && run.result.QsosReplayed > 0) Fail("sent number over 4");
}

// The replay finds fields by blanks, but takes the date, the time and the exchanges
// by their lengths: a field that holds a blank inside (a hand-edited "MAR 17",
// "9 05" or "0 1") is read differently once the line is rebuilt. Such lines are
// left out of the read-back check; every field the program writes itself is one word.
bool FieldsAreWords(std::string_view lines) {
  auto inner_blank = [](std::string_view field) {
    const size_t first = field.find_first_not_of(' '), last = field.find_last_not_of(' ');
    return first != std::string_view::npos &&
           field.substr(first, last - first).find(' ') != std::string_view::npos;
  };
  for (size_t at = 0; at + 74 <= lines.size(); at += 76) {
    const std::string_view line = lines.substr(at, 74);
    if (inner_blank(line.substr(0, 11))) return false;  // date
    if (line.substr(22, 5).find(' ') != std::string_view::npos) return false;  // time
    if (inner_blank(line.substr(46, 4)) || inner_blank(line.substr(56, 4))) return false;
  }
  return true;
}

void ShowFirstDifference(std::string_view a, std::string_view b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t start = a.rfind('\n', at) == std::string_view::npos ? 0 : a.rfind('\n', at) + 1;
  std::fprintf(stderr, "first : %.*s\nsecond: %.*s\n", static_cast<int>(std::min<size_t>(76, a.size() - start)),
               a.data() + start, static_cast<int>(std::min<size_t>(76, b.size() - std::min(start, b.size()))),
               b.data() + std::min(start, b.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view old_log = fuzz::AsText(data, size);
  for (std::string_view own : {"DL1ABC", "UA3DX"}) {
    const ReplayRun first(own, old_log);
    Check(first);
    if (!FieldsAreWords(first.lines)) continue;
    const ReplayRun second(own, first.lines);
    Check(second);
    if (second.lines != first.lines) {
      ShowFirstDifference(first.lines, second.lines);
      Fail("replaying the rebuilt lines changes them");
    }
    if (second.contest.BandScore != first.contest.BandScore) Fail("replaying the rebuilt lines changes the score");
    if (second.contest.QsoSummaryList != first.contest.QsoSummaryList) Fail("summary lines change");
  }
  return 0;
}
