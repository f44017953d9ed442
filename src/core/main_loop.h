// The program spine: start-up order and the endless main loop.
#pragma once

#include "model/program.h"

namespace kolvarn {

// The whole program: StartUp, BeginLogging, RunMainLoop.
// The test harness that skips the operator's part of the start-up (title,
// memory prompt, setup screens, date prompt) runs the other steps through
// these same functions, so the two cannot drift apart.
[[noreturn]] void Main(Program& p);
// Title, start-up notices and the memory check, the reference data, the setup
// screens, the operating screen and, in WRITELOG, the date prompt.
void StartUp(Program& p);
// The Morse table, Texts.lst, DXCC.lst and Stns.dta with the tables built
// from them (a missing file is announced).
void LoadReferenceData(Program& p);
// The date from the clock in OPERATING (in WRITELOG it was typed), an empty
// rate, and the first entry line to come.
void BeginLogging(Program& p);
[[noreturn]] void RunMainLoop(Program& p);
void RunMainLoopTurn(Program& p);
// The end of a loop turn: logs the entry line when the turn ended in kLog and
// the entry still holds a QSO to log (else the turn ends as a refresh).
void EndLoopTurn(Program& p);
void PrepareEntry(Program& p);

// Runs Main until the program ends; returns how it ended (exit code and message).
ProgramExit RunProgram(Program& p);

}  // namespace kolvarn
