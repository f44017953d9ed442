// Logging a QSO: the call check, the logging step and the sent serial number.
#pragma once

#include "core/program.h"

namespace kolvarn {

bool CallLooksValid(Program& p);
void LogQso(Program& p);
void StepSentNumber(Program& p, int delta);

}  // namespace kolvarn
