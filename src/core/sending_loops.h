// The key loops of sending: the Enter key of the two ENTER styles, auto-CQ and
// the keyboard sender.
#pragma once

#include "model/program.h"

namespace kolvarn {

void HandleEnterKey(Program& p);
void RunAutoCq(Program& p);
void RunKeyboardSender(Program& p);

}  // namespace kolvarn
