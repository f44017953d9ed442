// The keyer's labels on the status lines: ENTER style, CQ / search-and-pounce,
// AUTO, the sender in use (lit while CW goes out) and the speed.
#pragma once

#include "model/program.h"

namespace kolvarn {

void ShowEnterStyle(Program& p);
void SetCqMode(Program& p, bool on);
void ShowSenderMode(Program& p, bool keyboard);
// Lights the sender label (yellow on red) while a message or a keyboard
// character goes out, and puts it back; an operator who cannot hear the
// sidetone sees when typing would still land in the QSO being sent. Leaves
// the window, colours and cursor as they were.
void ShowSendingSign(Program& p, bool on);
void ShowAutoLabel(Program& p, bool running);
enum SpeedStep : int { kShowSpeed = 0, kFaster = 1, kSlower = 2 };
void ChangeSpeed(Program& p, int direction);

}  // namespace kolvarn
