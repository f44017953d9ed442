// Keyboard dispatch and the QSO entry line.
#pragma once

#include <cstdint>

#include "model/program.h"

namespace kolvarn {

void BuildKeyHandlerTable(Program& p);
void DispatchKey(Program& p);
// Alt+M: the other mode, shown by ShowMode (which ends the loop turn).
void SwitchMode(Program& p);

// KeyHandlerTable handlers; they act on LastKey and the entry line.
void IgnoreKey(Program& p);
void ToggleNeededMult(Program& p);
void DeleteLeft(Program& p);
void SwitchField(Program& p);
void QueueEnter(Program& p);
void ToggleSidetone(Program& p);
void StopKey(Program& p);
void QueueTuAndLog(Program& p);
void QueueMessage12(Program& p);
void QueueMessage13(Program& p);
void QueueMessage14(Program& p);
void InsertChar(Program& p);

}  // namespace kolvarn
