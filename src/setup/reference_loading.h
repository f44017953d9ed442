// Loading the reference data at start-up with its notices: the memory check,
// DXCC.lst and Stns.dta.
#pragma once

#include "model/contest_state.h"
#include "model/reference_data.h"
#include "platform/platform.h"

namespace kolvarn {

void CheckFreeMemory(Platform& p, ContestState& contest);
void LoadDxccList(Platform& p, ReferenceTables& ref);
void LoadKnownStations(Platform& p, ContestState& contest);

}  // namespace kolvarn
