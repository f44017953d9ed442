// The reference data: the DXCC table, the known stations, the fixed oblast
// tables and the summary capacity that free memory allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "model/contest_state.h"
#include "model/reference_data.h"

namespace kolvarn {

inline constexpr int kBuiltInEntities = 6;
// Memory the logger keeps free beyond its summary lines.
inline constexpr uint32_t kReservedBytes = 64000;
// Free memory is counted up to what 4500 summary lines and the reserve need:
// beyond that the logger could not use more, so the screen does not promise it.
inline constexpr uint32_t kMemoryFigureCap = kReservedBytes + kSummaryLineBytes * kSummaryMax;

void BuildPrefixOblastMap(ReferenceTables& ref);
void BuildOblastList(ReferenceTables& ref);

// The six built-in entities followed by the lines of a DXCC.lst text (at most
// 394), indexed for the lookup. Needs no screen.
void BuildDxccTable(ReferenceTables& ref, std::string_view dxcc_lst_content);
// Builds the lookup index of a DxccTable filled by hand.
void IndexDxccTable(ReferenceTables& ref);
// Summary lines that fit in this many free bytes (after the 64000-byte reserve).
uint16_t SummaryCapacityFor(uint32_t free_bytes);
// The DxccTable of the built-in entities followed by one entry per line of
// DXCC.lst's content, as many as the table holds; no content: the built-in ones.
void FillDxccTable(ReferenceTables& ref, const std::optional<std::string>& content);
// The DxccTable entry made of one DXCC.lst line: the line, a comma, cut at 255.
std::string DxccEntryFromLine(std::string_view line);
// Adds the blank-separated calls of one Stns.dta line as known stations. Empty
// tokens are skipped, repeats dropped and out-of-order calls put in their place,
// so the table stays sorted whatever the file holds.
void AddKnownStations(ContestState& contest, Memory& memory, std::string_view line);

}  // namespace kolvarn
