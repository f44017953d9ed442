// The Morse table and the fifteen CW messages (Texts.lst).
#pragma once

#include "core/program.h"

namespace kolvarn {

void BuildMorseTable(MorseTable& table);
void LoadCwMessages(Program& p);
void EditCwMessages(Program& p);

}  // namespace kolvarn
