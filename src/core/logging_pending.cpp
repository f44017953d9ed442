// Placeholder until logging and the operating screen land.
#include "core/logging.h"
#include "core/operating_screen.h"

namespace kolvarn {

// Refuses every call, so code that logs only after this check never starts logging.
bool CallLooksValid(Program&) { return false; }
void LogQso(Program&) {}
void StepSentNumber(Program&, int) {}

void DrawOperatingScreen(Program&) {}
void DrawScreenFrame(Program&, std::string_view, int) {}
// Draws nothing and leaves LoopState unchanged, so a mode change does not end the turn here.
void ShowMode(Program&, int) {}
void StepBand(Program&, int) {}
void DrawScoreTable(Program&) {}
void DrawOblastWindow(Program&) {}
void RefreshCallChecks(Program&) {}
void DrawRecentQsos(Program&) {}
void CheckCall(Program&) {}
void DrawRateGraph(Program&) {}

}  // namespace kolvarn
