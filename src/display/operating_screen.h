// The operating screen and its status displays.
#pragma once

#include <string_view>

#include "model/program.h"

namespace kolvarn {

void DrawOperatingScreen(Program& p);
void DrawScreenFrame(Program& p, std::string_view title, int logging_mode);
void ShowMode(Program& p, int mode);
enum BandStep : int { kSameBand = 0, kBandDown = 1, kBandUp = 2 };
// Stepping wraps around: up from the last band gives band 1, down from band 1 the last. kSameBand
// keeps the band and just refreshes its displays.
void StepBand(Program& p, int direction);
void DrawScoreTable(Program& p);
void DrawOblastWindow(Program& p);
void DrawRecentQsos(Program& p);
void DrawRateGraph(Program& p);

}  // namespace kolvarn
