// The clock in the entry line, the contest date and the WRITELOG time entry.
#pragma once

#include "core/program.h"

namespace kolvarn {

void UpdateClock(Program& p);
void SetDateFromClock(Program& p);
void EnterDate(Program& p);
void EnterTime(Program& p);

}  // namespace kolvarn
