// Keyboard dispatch: every key of the operating screen to its action.
#pragma once

#include <cstdint>

#include "model/program.h"

namespace kolvarn {

void DispatchKey(Program& p);
// Alt+M: the other mode, shown by ShowMode (which ends the loop turn).
void SwitchMode(Program& p);

}  // namespace kolvarn
