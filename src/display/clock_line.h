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
void WriteTimeText(const Program& p, int left, int width, const std::string& text);
void DrawHour(const Program& p);
void DrawMinute(const Program& p);
void DrawSecond(const Program& p);
// The time of the entry line: the clock's in OPERATING, the typed hour and
// minute in WRITELOG.
void DrawClockLine(const Program& p);

}  // namespace kolvarn
