// One-line keyer settings dialogs on the status line.
#pragma once

#include <vector>

#include "model/key_table.h"
#include "model/program.h"

namespace kolvarn {

void SendZeroAsDialog(Program& p, bool half_baud);
void SendOneAsDialog(Program& p, bool half_baud);
void SendNineAsDialog(Program& p, bool half_baud);
void PttDelayDialog(Program& p, bool half_baud);
void AutoCqPauseDialog(Program& p, bool half_baud);
void SentNumberDialog(Program& p);
// Alt+S: the speed in WpM typed over its label.
void EditSpeed(Program& p);

// The dialogs' key tables, for the checks of every mode's keys.
std::vector<ModeKeyRows> DialogKeyTables();

}  // namespace kolvarn
