// QSO and radio broadcasts for the station's other tools, in the format N1MM
// Logger+ publishes: sent through the platform's datagrams when kolvarn.cfg
// names destinations, and nothing at all otherwise. Sending never waits.
#pragma once

#include <string>
#include <vector>

#include "model/program.h"
#include "model/qso.h"

namespace kolvarn {

// The least time between two radio broadcasts: a VFO turned through a band
// gives one every half second, its last place included.
inline constexpr uint64_t kRadioBroadcastGapUs = 500'000;
// A radio that stays put is broadcast again this often, so that a tool
// started later learns of it.
inline constexpr uint64_t kRadioBroadcastRepeatUs = 10'000'000;

// The id a QSO has in the broadcasts.
std::string BroadcastIdOf(const Program& p, const Qso& qso);

void BroadcastQsoLogged(Program& p, const Qso& qso);
// An edited QSO, as the log now holds it (its BroadcastId set by the edit).
void BroadcastQsoEdited(Program& p, const Qso& qso);
void BroadcastQsoDeleted(Program& p, const Qso& qso);
// An edit in the log editor: the edited QSO keeps the id of the old one,
// which is noted for BroadcastEditedQsos. Nothing without broadcasts.
void NoteQsoEdited(const Program& p, const Qso& old, Qso& edited, std::vector<std::string>& ids);
// After the log editor's rewrite: each listed QSO whose id is among `ids`.
void BroadcastEditedQsos(Program& p, const std::vector<std::string>& ids);

// Looks at the radio's last reading and broadcasts it when it changed (at
// most once a gap) or has not been told for the repeat time.
void BroadcastRadio(Program& p);

}  // namespace kolvarn
