// Placeholder until replay and the quit dialog land; Alt+X simply ends the program.
#include "logfile/quit.h"
#include "logfile/replay.h"

namespace kolvarn {

void ConfirmQuit(Program& p) {
  ClearScreen(p.screen);
  ExitProgram(0);
}

}  // namespace kolvarn
