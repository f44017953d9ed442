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
// The radio's status field (nothing without a radio).
void DrawRigStatus(const Program& p);

// The whole operating screen drawn again from the records: the frame and the
// labels, the score table, the recent QSOs, the rate graph, the entry line
// with its time, fields and sent number, the right-hand column's panel and
// the radio's status; the cursor back in the active field. It changes no
// record and may be called at any time.
void RedrawOperatingScreen(const Program& p);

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
