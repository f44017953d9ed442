// The keyer's labels on the status lines: ENTER style, CQ / search-and-pounce,
// AUTO, the sender in use and the speed.
#pragma once

#include "model/program.h"

namespace kolvarn {

void ShowEnterStyle(Program& p);
void SetCqMode(Program& p, bool on);
void ShowSenderMode(Program& p, bool keyboard);
void ShowAutoLabel(Program& p, bool running);
enum SpeedStep : int { kShowSpeed = 0, kFaster = 1, kSlower = 2 };
void ChangeSpeed(Program& p, int direction);

}  // namespace kolvarn
