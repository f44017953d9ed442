// Sending modes: ENTER styles, CQ / search-and-pounce, speed, auto-CQ, keyboard sender.
#pragma once

#include "core/program.h"

namespace kolvarn {

void ShowEnterStyle(Program& p);
void SetCqMode(Program& p, bool on);
void ShowSenderMode(Program& p, bool keyboard);
void ChangeSpeed(Program& p, int direction);  // 1 faster, 2 slower, 0 show only
void EditSpeed(Program& p);
void HandleEnterKey(Program& p);
void RunAutoCq(Program& p);
void RunKeyboardSender(Program& p);

}  // namespace kolvarn
