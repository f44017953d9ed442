// The start-up setup: title, MOLV.ini, setup screens, the log carried over.
#pragma once

#include "core/program.h"

namespace kolvarn {

void ShowTitleScreen(Program& p);
void RunSetup(Program& p);

}  // namespace kolvarn
