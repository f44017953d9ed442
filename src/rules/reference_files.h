// Loading the reference data at start-up: memory check, DXCC.lst, Stns.dta and
// the fixed oblast tables.
#pragma once

#include "platform/platform.h"
#include "rules/contest_state.h"
#include "rules/reference_data.h"

namespace kolvarn {

void CheckFreeMemory(Platform& p, ContestState& contest);
void LoadDxccList(Platform& p, ReferenceTables& ref);
void BuildPrefixOblastMap(ReferenceTables& ref);
void BuildOblastList(ReferenceTables& ref);
void LoadKnownStations(Platform& p, ContestState& contest);

}  // namespace kolvarn
