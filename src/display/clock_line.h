// The clock in the entry line and the contest date taken from it.
#pragma once

#include <cstddef>
#include <string>

#include "model/program.h"
#include "screen/layout.h"

namespace kolvarn {

inline constexpr size_t kTimeFieldMax = 2;

std::string TwoDigits(int n);
// The first two characters of text (blank padded) in the window of width
// columns from left on the entry row.
void WriteTimeText(Program& p, int left, int width, const std::string& text);
void DrawHour(Program& p);
void DrawMinute(Program& p);

void UpdateClock(Program& p);
// The timer's instant at which the clock line next changes: the next second.
uint64_t NextClockChangeUs(Program& p);
void SetDateFromClock(Program& p);

}  // namespace kolvarn
