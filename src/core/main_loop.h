// The program spine: start-up order and the endless main loop.
#pragma once

#include "model/program.h"

namespace kolvarn {

[[noreturn]] void Main(Program& p);
void StartUp(Program& p);
void RunMainLoopTurn(Program& p);
// The end of a loop turn: logs the entry line when the turn ended in kLog and
// the entry still holds a QSO to log (else the turn ends as a refresh).
void EndLoopTurn(Program& p);
void PrepareEntry(Program& p);

// Runs Main until the program ends; returns how it ended (exit code and message).
ProgramExit RunProgram(Program& p);

}  // namespace kolvarn
