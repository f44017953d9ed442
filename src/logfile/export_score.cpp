#include "logfile/export_score.h"

#include "core/records.h"
#include "logfile/replay.h"
#include "rules/call_analysis.h"
#include "platform/files.h"
#include "rules/reference_files.h"

namespace kolvarn {

ReferenceTables ExportReferenceTables(const std::optional<std::string>& dxcc_content) {
  ReferenceTables ref;
  ref.DxccTable.assign(1, "");
  (void)dxcc_content;
  BuildPrefixOblastMap(ref);
  BuildOblastList(ref);
  return ref;
}

std::array<BandCounters, 8> RescoreLog(std::string_view log_content, std::string_view own_call,
                                       const ReferenceTables& ref) {
  // The records the program keeps, as they stand after setup: the own-station
  // facts decide the points, nothing else of the setup matters to the score.
  ContestState contest;
  contest.SummaryCapacity = kSummaryMax;
  StationSetup setup;
  setup.OwnCall = std::string(own_call);
  ClockState clock;
  EntryLine entry;
  OperatingState op;
  AnalyseOwnCall(contest, ref, setup.OwnCall, setup.SentNumber);
  std::string rebuilt;
  ReplayLogContent(ReplayRecords{contest, ref, setup, clock, entry, op}, log_content, rebuilt);
  return contest.BandScore;
}

int32_t ClaimedScore(const std::array<BandCounters, 8>& band_score) {
  const BandCounters& total = band_score[7];
  // Signed 32-bit, as the score table computes it.
  const int64_t product = static_cast<int64_t>(total.Points) * (total.DxccMults + total.OblastMults);
  return static_cast<int32_t>(static_cast<uint32_t>(product));
}

}  // namespace kolvarn
