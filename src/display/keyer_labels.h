// The keyer's labels on the status lines: ENTER style, CQ / search-and-pounce,
// AUTO, the sender in use and the speed.
#pragma once

#include "model/program.h"

namespace kolvarn {

void ShowEnterStyle(Program& p);
void SetCqMode(Program& p, bool on);
void ShowSenderMode(Program& p, bool keyboard);
void ShowAutoLabel(Program& p, bool running);
void ChangeSpeed(Program& p, int direction);  // 1 faster, 2 slower, 0 show only

}  // namespace kolvarn
