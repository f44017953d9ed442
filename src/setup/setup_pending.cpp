// Placeholder until the setup sequence lands: a built-in own call.
#include "setup/setup_sequence.h"

namespace kolvarn {

void ShowTitleScreen(Program& p) {
  ClearWindow(p.screen, 1, 1, 80, 25, 0, 15);
  for (int row = 1; row <= 3; ++row) {
    const int colour = row == 1 ? 15 : row == 2 ? 9 : 12;
    p.screen.TextColor(colour);
    p.screen.GotoXY(1, row);
    // The third row gets its twelve blocks with no text beside them.
    for (int i = 0; i < 12; ++i) p.screen.WriteChar(219);
    if (row == 1) p.screen.Write("  KOLVARN DX CONTEST");
    if (row == 2) p.screen.Write("   TORVEK  software");
  }
}

// Fills in values that are still empty and leaves others as they stand, so a call or number set
// beforehand survives. No screen is shown and no key is read.
void RunSetup(Program& p) {
  if (p.setup.OwnCall.empty()) p.setup.OwnCall = "TEST";
  if (p.setup.SentNumber.empty()) p.setup.SentNumber = "001";
}

}  // namespace kolvarn
