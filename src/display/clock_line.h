// The clock in the entry line and the contest date taken from it.
#pragma once

#include <cstddef>
#include <string>

#include "model/program.h"

namespace kolvarn {

// Row 21 windows of the time: hour 11-13, minute 14-16, seconds 17-20. The
// third column of the hour and minute windows holds a ":" and the cursor
// after two digits, so only the first two columns are written.
inline constexpr int kHourLeft = 11, kMinuteLeft = 14, kSecondLeft = 17;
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
