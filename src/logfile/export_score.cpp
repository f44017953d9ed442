#include "logfile/export_score.h"

#include "model/records.h"
#include "logfile/score_table.h"
#include "logfile/replay.h"
#include "rules/call_analysis.h"
#include "rules/reference_files.h"

namespace kolvarn {

ReferenceTables ExportReferenceTables(const std::optional<std::string>& dxcc_content) {
  ReferenceTables ref;
  FillDxccTable(ref, dxcc_content);
  BuildPrefixOblastMap(ref);
  BuildOblastList(ref);
  return ref;
}

ContestState RescoreLog(std::string_view log_content, std::string_view own_call,
                        const ReferenceTables& ref, std::string* rebuilt_lines) {
  // The records the program keeps, as they stand after setup: the own-station
  // facts decide the points, nothing else of the setup matters to the score.
  ContestState contest;
  contest.SummaryCapacity = kSummaryMax;
  StationSetup setup;
  setup.OwnCall = std::string(own_call);
  ClockState clock;
  OperatingState op;
  AnalyseOwnCall(contest, ref, setup.OwnCall, setup.SentNumber);
  std::string rebuilt;
  ReplayLogContent(ReplayRecords{contest, ref, setup, clock, op}, log_content,
                   rebuilt_lines != nullptr ? *rebuilt_lines : rebuilt);
  return contest;
}

int32_t ClaimedScore(std::string_view log_content, std::string_view own_call,
                     const ReferenceTables& ref) {
  return FinalScore(RescoreLog(log_content, own_call, ref));
}

}  // namespace kolvarn
