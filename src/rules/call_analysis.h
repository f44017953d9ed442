// Call sign analysis: DXCC entity, home country and predicted oblast.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/contest_state.h"
#include "model/reference_data.h"

namespace kolvarn {

// Calls whose oblast cannot be told from the call area and suffix letter.
struct CallException {
  std::string_view CallStart;  // matches every call that begins with it
  std::string_view Oblast;
};
extern const std::array<CallException, 2> kCallExceptions;

// Sets contest.Analysis for the call (a call under two characters leaves it as it was).
void AnalyseCall(ContestState& contest, const ReferenceTables& ref, std::string_view call);
// Own-station facts; may fill an empty sent_number (oblast code or "001"). Every run
// starts from unknown facts, so a changed own call leaves nothing of the old one.
void AnalyseOwnCall(ContestState& contest, const ReferenceTables& ref, std::string_view own_call,
                    std::string& sent_number);

// The part of a call that tells its entity: its first max_length characters, or a
// two- or three-character designator after a slash placed after the fourth character.
std::string ExtractDxccKey(std::string_view call, size_t max_length = 4);
// R, or U followed by 0-4, 6, 8, 9 or A-I. The own call does not accept U6.
bool IsHomeKey(std::string_view key);
bool IsHomeOwnKey(std::string_view key);
// Entity and predicted oblast of a home-country call from its key and the whole call.
// The predicted oblast is left as it was when the call tells nothing.
void AnalyseHomeCall(const ReferenceTables& ref, std::string_view call, std::string_view key,
                     CallAnalysis& analysis);
// First entity in table order with a prefix that begins the key; 0 when none.
uint16_t LookupEntity(const ReferenceTables& ref, std::string_view key);

// Entry fields; a blank and an empty label for an index outside the table.
char ContinentCodeOf(const ReferenceTables& ref, int entity);
std::string EntityLabelOf(const ReferenceTables& ref, int entity);

}  // namespace kolvarn
