// The clock's tick in OPERATING: the date, the time of the entry line and,
// each new minute, the rate graph.
#pragma once

#include <cstdint>

#include "model/program.h"

namespace kolvarn {

// Takes the system clock's date and time, shows what changed and puts the
// cursor back in the entry line. In WRITELOG the times are typed: only the
// cursor is put back.
void UpdateClock(Program& p);
// The timer's instant at which the clock line next changes: the next second.
uint64_t NextClockChangeUs(Program& p);
void SetDateFromClock(Program& p);

// A new minute (0..59) of the hour: the rate over the last ten minutes, the
// minute's slot emptied for the QSOs to come, the bar of its ten-minute block.
void TickRateGraph(Program& p, int minute);

}  // namespace kolvarn
