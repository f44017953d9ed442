#include "logfile/export_score.h"

#include "logfile/export_log.h"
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

// Interim: counts QSOs only, until the shared replay core rescores them.
std::array<BandCounters, 8> RescoreLog(std::string_view log_content, std::string_view,
                                       const ReferenceTables&) {
  std::array<BandCounters, 8> score{};
  for (const ExportQso& qso : ReadExportLog(log_content).Qsos) {
    for (int record : {qso.Band, 7}) {
      (qso.Mode == 2 ? score[record].QsosSsb : score[record].QsosCw) += 1;
    }
  }
  return score;
}

int32_t ClaimedScore(const std::array<BandCounters, 8>& band_score) {
  const BandCounters& total = band_score[7];
  // Signed 32-bit, as the score table computes it.
  const int64_t product = static_cast<int64_t>(total.Points) * (total.DxccMults + total.OblastMults);
  return static_cast<int32_t>(static_cast<uint32_t>(product));
}

}  // namespace kolvarn
