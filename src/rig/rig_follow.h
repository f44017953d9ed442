// Band and mode follow the radio in OPERATING: a reading that moves the VFO
// into another contest band, or to another mode, changes the program's band or
// mode through the same screen functions as the band keys and Alt+M. The radio
// is never waited for: only its last finished reading is looked at.
#pragma once

#include <cstdint>

#include "model/program.h"
#include "model/rig_state.h"
#include "platform/rig.h"

namespace kolvarn {

// ModeIndex for a radio mode: CW and CW-R give CW, USB and LSB give SSB; 0 for
// any other mode (FM, AM, data...), which leaves the program's mode alone.
int ContestModeOf(RigMode mode);

// Looks at the radio's last reading and acts on news: band, mode, status field,
// notices. True when it changed band or mode (LoopState is then kRefresh and the
// main loop prepares the entry line again, as after a band key).
bool FollowRig(Program& p);

// How long logging waits for the radio's answer at most: a CAT radio answers
// in tens of milliseconds, rigctld on the same PC in one or two; a slower or
// dead radio leaves the QSO on the band shown, as without a radio.
inline constexpr uint64_t kFreshReadingWaitUs = 100'000;

// Before a QSO is logged in OPERATING: asks the radio now (the poll may be up
// to its interval old) and follows the answer, so that a QSO logged after the
// VFO moved to another band is logged on that band. LoopState stays as it is.
void FollowRigForLogging(Program& p);

// The radio's frequency for the QSO about to be logged: the last reading's, when
// the radio answers and is in the program's current band; otherwise 0.
uint64_t FrequencyForQso(Program& p);

}  // namespace kolvarn
