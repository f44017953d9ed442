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

// After a switch of band or mode (by key or by the radio): a notice names
// the PC already running there. Only tells; nothing is refused.
void TellBandOccupancy(Program& p);

// Before the first entry line, when this PC has nothing of its own yet: the
// station's events are taken first, with a notice, until the link has
// delivered what the stream holds. Esc logs without waiting.
void WaitForStationLog(Program& p);

}  // namespace kolvarn
