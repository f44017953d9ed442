// The operating screen and its status displays.
#pragma once

#include <string_view>

#include "model/program.h"

namespace kolvarn {

void DrawOperatingScreen(Program& p);
void DrawScreenFrame(Program& p, std::string_view title, int logging_mode);
void ShowMode(Program& p, int mode);
void StepBand(Program& p, int direction);  // 2 up, 1 down, 0 no step
void DrawScoreTable(Program& p);
void DrawOblastWindow(Program& p);
void DrawRecentQsos(Program& p);
void DrawRateGraph(Program& p);

}  // namespace kolvarn
