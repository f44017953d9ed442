// Typing the contest date (Alt+N, WRITELOG start) and the WRITELOG time entry.
#pragma once

#include <cstddef>

#include <vector>

#include "model/key_table.h"
#include "model/program.h"

namespace kolvarn {

void EnterDate(Program& p);
void EnterTime(Program& p);

// The two sub-fields of the time entry share one cursor position.
struct TimeEntry {
  bool minute_active = true;
  bool done = false;
  size_t cursor = 1;
};
void EnterHour(Program& p, TimeEntry& t);
void EnterMinute(Program& p, TimeEntry& t);

// After EnterDate: clears its window (black in CW, blue in SSB) and sets the
// background back to light grey.
void CloseDatePrompt(Program& p);
// The date prompt's and the time entry's key tables, for the checks of every mode's keys.
std::vector<ModeKeyRows> DateTimeKeyTables();

}  // namespace kolvarn
