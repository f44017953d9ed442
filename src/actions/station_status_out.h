// This PC's status told to the station's other PCs, and theirs taken into
// the roster: announced when band, mode, frequency or run/S&P change (at most
// a few times a second) and at least every two seconds, from the program's
// existing waits. Nothing without a station link.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/program.h"
#include "model/qso.h"

namespace kolvarn {

// The least time between two announcements of a changed status.
inline constexpr uint64_t kStatusGapUs = 250'000;
// A status that stays put is announced again this often.
inline constexpr uint64_t kStatusRepeatUs = 2'000'000;

// QSOs of `station` (empty origin: ours) logged within the last 10 and 60
// minutes before `now_utc` (seconds since 1970), from the log's dates and times.
struct QsoCounts {
  int Last10 = 0;
  int Last60 = 0;
};
QsoCounts CountRecentQsos(const std::vector<Qso>& log, std::string_view station, int64_t now_utc);

// Announces our status when it is due. Cheap when it is not.
void AnnounceStatus(Program& p);

// This PC's status as the station panel shows it: where it is now, its rate
// as last announced.
PcStatus OurStatus(Program& p);

// Takes up to `most` announcements from the link: the status lines into the
// roster, the talk for us into the talk history (actions/talk.h). True when
// the roster changed.
bool TakeStationStatus(Program& p, size_t most = 64);

// The band-and-mode check after a switch: the PC already running there, once
// per switch; empty when none or nothing switched.
std::string RunnerAfterSwitch(Program& p);

}  // namespace kolvarn
