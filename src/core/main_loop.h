// The program spine: start-up order and the endless main loop.
#pragma once

#include "model/program.h"

namespace kolvarn {

[[noreturn]] void Main(Program& p);
void StartUp(Program& p);
void RunMainLoopTurn(Program& p);
void PrepareEntry(Program& p);

// Runs Main until the program ends; returns how it ended (exit code and message).
ProgramExit RunProgram(Program& p);

}  // namespace kolvarn
