/*
 * Builds the panel's rows as coloured text from this PC's status and the roster, then draws them
 * under the column heads. Building touches no screen. A PC gives a who row and a where row, with
 * fields padded or cut to shared column widths so that they line up.
 */
#include "display/station_panel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "model/contest_state.h"
#include "model/records.h"
#include "platform/text.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"
#include "station/station_status.h"

namespace kolvarn {
namespace {

namespace col = area::station_panel;

constexpr std::string_view kHeads = "Station   QSOs 10/60 min";
constexpr int kMostShown = 999;  // a rate wider than its column is shown as this

// Text wider than the column loses its right end, so numbers are capped or rescaled before they
// come here.
std::string RightIn(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

// An unknown frequency still fills its column with blanks. 14,025,300 Hz shows as 14025 and
// 144,200,000 Hz as 144M.
std::string Khz(uint64_t hz) {
  if (hz == 0) return std::string(col::kKhz, ' ');
  const uint64_t khz = hz / 1000;
  // Above the HF bands a radio's kHz would not fit: MHz then.
  const std::string text = khz > 99'999 ? std::to_string(khz / 1000) + "M" : std::to_string(khz);
  return RightIn(text, col::kKhz);
}

std::string Qsos(int last10, int last60) {
  return RightIn(std::to_string(std::min(last10, kMostShown)) + "/" + std::to_string(std::min(last60, kMostShown)),
                 col::kQsos);
}

std::string WhereLine(const PcStatus& s) {
  // The range check comes before the label lookup. A mode other than kSsb shows as CW.
  const std::string_view band = s.Band >= 1 && s.Band <= kBandCount ? ShortBandLabel(s.Band) : "--";
  return " " + RightIn(band, col::kBand) + " " + Fit(s.Mode == kSsb ? "SSB" : "CW", col::kMode) + " " +
         Khz(s.FrequencyHz) + " " + (s.Running ? "RUN" : "S&P") + Qsos(s.Qsos10, s.Qsos60);
}

std::string WhoLine(char mark, const PcStatus& s, std::string_view heard) {
  return std::string(1, mark) + Fit(s.Station, col::kName) + " " + Fit(s.Operator, col::kOperator) + " " +
         RightIn(heard, col::kHeard);
}

}  // namespace

std::vector<PanelLine> StationPanelLines(const PcStatus& ours, const Roster& pcs, uint64_t now_us) {
  const size_t room = static_cast<size_t>(area::kStationPanel.Height());
  const size_t fit = room / area::kStationPanelRowsPerPc;
  const size_t total = pcs.size() + 1;
  // With more PCs than rows, the last row counts those left out.
  const size_t shown = total <= fit ? total : fit;
  std::vector<PanelLine> lines;
  lines.push_back({WhoLine('*', ours, ""), role::kStationOwnPc});
  lines.push_back({WhereLine(ours), role::kStationOwnPc});
  // This PC holds one of the shown places: with room for 4 PCs and 6 in all, 3 come from the
  // roster and the last row says 2 more.
  for (size_t i = 0; i + 1 < shown; ++i) {
    const RosterEntry& pc = pcs[i];
    const bool gone = IsGone(pc, now_us);
    // Gone outranks a clock that is off; llabs makes fast and slow clocks count alike.
    const bool clock_off = !gone && std::llabs(pc.ClockOffsetS) > kClockToleranceS;
    // The subtraction is unsigned, so HeardUs must not be later than now_us.
    const uint64_t age_s = (now_us - pc.HeardUs) / 1'000'000;
    const std::string heard = gone ? "gone" : std::to_string(age_s) + "s";
    const int colour = gone ? role::kStationGonePc : clock_off ? role::kStationClockOff : role::kStationPc;
    lines.push_back({WhoLine(clock_off ? '!' : ' ', pc.Status, heard), colour});
    lines.push_back({WhereLine(pc.Status), colour});
  }
  if (shown < total) {
    lines.push_back({" and " + std::to_string(total - shown) + " more", role::kStationPc});
  }
  return lines;
}

void DrawStationPanel(TextScreen& s, const std::vector<PanelLine>& lines) {
  ClearWindow(s, area::kStationPanelHeader, role::kStatusBackground, role::kHelpHeader);
  s.Write(kHeads);
  s.TextBackground(role::kPanelBackground);
  SetWindow(s, area::kStationPanel);
  s.ClrScr();
  for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(area::kStationPanel.Height()); ++i) {
    s.GotoXY(1, static_cast<int>(i) + 1);
    s.TextColor(lines[i].Colour);
    s.Write(lines[i].Text);
  }
  // The window is left on the panel; whoever writes next must set their own.
  s.TextColor(role::kEntryText);
}

}  // namespace kolvarn
