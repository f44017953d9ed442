// The operating screen and its status displays.
#pragma once

#include <string_view>

#include "model/program.h"

namespace kolvarn {

void DrawOperatingScreen(const Program& p);
void DrawScreenFrame(const Program& p, std::string_view title, int logging_mode);
// The mode in the entry line and what belongs to it: in CW the function-key
// bar, the keyer labels and (OPERATING) the speed.
void DrawMode(const Program& p);
// The band in the entry line, and the oblast window's worked marks for it.
void DrawBand(const Program& p);
void DrawScoreTable(const Program& p);
void DrawOblastWindow(const Program& p);
void DrawRecentQsos(const Program& p);
// The log frame's column heading, over whatever the log editor said there.
void DrawLogHeading(TextScreen& s);
// The rate graph of OPERATING: a bar for each ten-minute block drawn so far
// (the current one brown), the axis and the rate; nothing before the clock's
// first minute.
void DrawRateGraph(const Program& p);
// After the minute's tick: the current block's bar, and the block before it
// when the block changed.
void DrawRateGraphChange(const Program& p, int previous_block);

}  // namespace kolvarn
