// Placeholder until the replay lands (needs the call analysis and line formatters).
#include "logfile/replay.h"

namespace kolvarn {

// Copies nothing: the records refer to the parts of p, so they must not outlive it.
ReplayRecords ReplayRecordsOf(Program& p) {
  return ReplayRecords{p.contest, p.ref, p.setup, p.clock, p.entry, p.op};
}
ReplayResult ReplayLogContent(const ReplayRecords&, std::string_view, std::string&,
                              const std::function<void()>&) {
  // Both counts are 0, new_lines stays as it was and after_each_line is not called, whatever the
  // log holds.
  return {};
}
ReplayResult ReplayLog(Program&, std::string_view, std::string&) { return {}; }
bool IsQsoLine(std::string_view) { return false; }
bool ParseQsoLine(const ReplayRecords&, std::string_view, std::string&) { return false; }
void ReplayQso(const ReplayRecords&, std::string_view, std::string&) {}
CallAnalysis AnalyseReplayedCall(const ReferenceTables&, std::string_view) { return {}; }
// The false result reads as "not a dupe", while the counters, rcvd and columns keep what the
// caller passed in.
bool ScoreLoggedAgain(ContestState&, const ReferenceTables&, int, int, int, std::string_view,
                      std::string&, QsoScoreColumns&) {
  return false;
}

}  // namespace kolvarn
