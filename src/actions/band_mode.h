// Operations on the band and the mode: the band keys, Alt+M and the radio.
// Each asks the main loop to prepare the entry line again (LoopState kRefresh).
#pragma once

#include "model/program.h"

namespace kolvarn {

enum BandStep : int { kSameBand = 0, kBandDown = 1, kBandUp = 2 };
// One band down or up, round the six; kSameBand shows the band as it is.
void StepBand(Program& p, int direction);
void SetBand(Program& p, int band);

// The band and mode keys: with ONE_SIGNAL_PER_BAND, where another PC already
// runs they are refused with a notice naming it, and nothing changes.
void StepBandByKey(Program& p, int direction);
void SetModeByKey(Program& p, int mode);

// CW for anything but kSsb. Leaving CW ends half-baud sending; entering it
// shows the function-key messages' sender.
void SetMode(Program& p, int mode);

}  // namespace kolvarn
