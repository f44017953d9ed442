// The quit dialog and the score table that closes the log.
#pragma once

#include "core/program.h"

namespace kolvarn {

void ConfirmQuit(Program& p);

}  // namespace kolvarn
