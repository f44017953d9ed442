// The shared log as the operating screen serves it: other PCs' QSOs applied
// and drawn at the entry line's waits, the link's state and the shared log's
// notices told, the wait for the station's log at a start with nothing of ours.
#pragma once

#include "model/program.h"

namespace kolvarn {

// Applies what the link delivered and redraws what changed (recent QSOs, the
// score, the typed call's checks), keeping the cursor where it was. True
// when more is waiting: the caller should not sleep before it serves again.
bool ServeStationNews(Program& p);

// The other PCs' statuses taken into the roster at every wake of the program,
// sending included (the panel's ages and the band checks stay true), the
// panel redrawn where it changed and a clock off ours warned of.
void HearStation(Program& p);

// After a switch of band or mode (by key or by the radio): a notice names
// the PC already running there. Only tells: with ONE_SIGNAL_PER_BAND the
// keys are refused before, so a switch that lands there was the radio's, and
// the QSOs log on the band the radio is on.
void TellBandOccupancy(Program& p);

// With ONE_SIGNAL_PER_BAND, a key's switch to a band and mode where another
// PC runs: true, with the notice naming it. False (nothing shown) otherwise.
bool RefuseOccupiedBand(Program& p, int band, int mode);

// A PC whose clock is off ours (or ours off all of theirs) is named in a
// notice, the same PCs at most once a minute. Nothing is ever retimed.
void WarnOfClocks(Program& p);

// Before the first entry line, when this PC has nothing of its own yet: the
// station's events are taken first, with a notice, until the link has
// delivered what the stream holds. Esc logs without waiting.
void WaitForStationLog(Program& p);

}  // namespace kolvarn
