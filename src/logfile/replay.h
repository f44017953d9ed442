// Replaying an existing log into the new one at start-up.
#pragma once

#include "core/program.h"

namespace kolvarn {

void ReplayLog(Program& p);

}  // namespace kolvarn
