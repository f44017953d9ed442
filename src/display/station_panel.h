// The station panel in the right-hand column: two rows per PC, this PC first,
// then the others in the order first heard; who operates it, where it is,
// running or searching, its rate, and how long ago it was heard.
#pragma once

#include <cstdint>
#include <vector>

#include "model/station_roster.h"
#include "platform/text_screen.h"

namespace kolvarn {

// What the panel shows for this PC and the roster at `now_us`: pure, so the
// caller draws only when it changed.
std::vector<PanelLine> StationPanelLines(const PcStatus& ours, const Roster& pcs, uint64_t now_us);

// The column heads on the title row and the lines under them.
void DrawStationPanel(TextScreen& s, const std::vector<PanelLine>& lines);

}  // namespace kolvarn
