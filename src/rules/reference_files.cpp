/*
 * Fills the reference tables and seeds the contest's worked table with known stations. The DXCC
 * table and the oblast list keep slot 0 blank, so entities and oblasts are numbered from 1 and 0
 * can mean none. DXCC text is split into lines, each becomes an entry behind the built-in ones,
 * and the index is built last, over the finished table. Known stations go in by key order, because
 * the dupe check finds calls in that table by binary search.
 */
#include "rules/reference_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace kolvarn {

namespace {

constexpr size_t kLineCut = 255;
constexpr size_t kDxccFileLinesMax = kEntitiesMax - kBuiltInEntities;

// The order fixes the entity numbers 1 to 6, and QsoPoints tests for 5 and 6 by number, so entries
// must not be moved. The trailing comma matches what DxccEntryFromLine appends.
constexpr std::array<std::string_view, kBuiltInEntities> kBuiltInEntries = {
    "7 R1AN,", "1 R1FJ,", "1 R1MV,", "2 R9-0,", "1 R2F,", "1 R1-6,",
};

// Row d holds the oblast of call area d for the suffix letters A..Z, two
// characters a letter, blanks where the letter tells nothing.
constexpr std::array<std::string_view, 10> kPrefixOblastRows = {
    "KKTMHKEASLSLSLEWMGAMCKPKPKPKBUBUYAYAIRIRCTCTHAKJTUKT",  // 0
    "SPSPLOSP  SPSPSPSPSPSPSPSPKLARNOVOVOVONVNVPSPSPSMUMU",  // 1
    "KAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKAKA",  // 2
    "MAMAMAMOORMOLPMOTVTVMASMJAKSVRTLVRTBRANNIVVLKUKGBRBO",  // 3
    "VGVGSASA  PE  SRSR    ULULKIKITATATAMRMRMD  UD  CUCU",  // 4
    "                                                    ",  // 5
    "KRKRKRKRKCSTSTSTKMSO  ROROROROCNIN      AOAODAKBADAD",  // 6
    "                                                    ",  // 7
    "                                      UO  AB        ",  // 8
    "CBCBSVSVSVPMKPTOTOHMJNTNOMOMNSNSKNKNOBOBKEKEBAKOALGA",  // 9
};

// Must stay in ascending byte order: OblastPosition searches the list by halving and would miss
// codes that are out of place.
constexpr std::array<std::string_view, kOblastCount> kOblastCodes = {
    "AB", "AD", "AL", "AM", "AN", "AO", "AR", "BA", "BO", "BR", "BU", "CB", "CK", "CN", "CT", "CU",
    "DA", "EA", "EW", "FJ", "GA", "HA", "HK", "HM", "IN", "IR", "IV", "JA", "JN", "KA", "KB", "KC",
    "KE", "KG", "KI", "KJ", "KK", "KL", "KM", "KN", "KO", "KP", "KR", "KS", "KT", "KU", "LO", "LP",
    "MA", "MD", "MG", "MO", "MR", "MU", "MV", "NN", "NO", "NS", "NV", "OB", "OM", "OR", "PE", "PK",
    "PM", "PS", "RA", "RO", "SA", "SL", "SM", "SO", "SP", "SR", "ST", "SV", "TA", "TB", "TL", "TM",
    "TN", "TO", "TU", "TV", "UD", "UL", "UO", "VG", "VL", "VO", "VR", "YA",
};

}  // namespace

// The cap keeps the result at kSummaryMax or less, so the narrowing cast loses nothing. The early
// return stops the unsigned subtraction from wrapping when less than the reserve is free.
uint16_t SummaryCapacityFor(uint32_t free_bytes) {
  const uint32_t usable = std::min(free_bytes, kMemoryFigureCap);
  if (usable < kReservedBytes) return 0;
  return static_cast<uint16_t>((usable - kReservedBytes) / kSummaryLineBytes);
}

std::string DxccEntryFromLine(std::string_view line) {
  std::string entry(line.substr(0, kLineCut));
  // The comma is added only where it fits: a 254-character line grows to 255, while one of 255 or
  // more fills the entry without it.
  if (entry.size() < kLineCut) entry.push_back(',');
  return entry;
}

void BuildDxccTable(ReferenceTables& ref, std::string_view dxcc_lst_content) {
  ref.DxccTable.assign(1, std::string());
  for (std::string_view e : kBuiltInEntries) ref.DxccTable.emplace_back(e);
  const std::vector<std::string> lines = SplitLines(dxcc_lst_content);
  const size_t n = std::min(lines.size(), kDxccFileLinesMax);
  // File line i lands at entity number 7 + i, behind the blank slot and the six built-in entries.
  for (size_t i = 0; i < n; ++i) ref.DxccTable.push_back(DxccEntryFromLine(lines[i]));
  IndexDxccTable(ref);
}

void FillDxccTable(ReferenceTables& ref, const std::optional<std::string>& content) {
  BuildDxccTable(ref, content ? std::string_view(*content) : std::string_view());
}

// In a copied row the letter's oblast starts at twice its distance from A: F on row 9 is at offset
// 10, which gives PM.
void BuildPrefixOblastMap(ReferenceTables& ref) {
  for (size_t d = 0; d < kPrefixOblastRows.size(); ++d) {
    ref.PrefixOblastMap[d] = std::string(kPrefixOblastRows[d]);
  }
}

void BuildOblastList(ReferenceTables& ref) {
  ref.OblastList[0].clear();
  for (size_t k = 0; k < kOblastCodes.size(); ++k) ref.OblastList[k + 1] = std::string(kOblastCodes[k]);
}

void AddKnownStations(ContestState& contest, Memory& memory, std::string_view line) {
  // A line cut at the length limit may end inside a call: that piece is no call.
  const bool cut_inside_call = line.size() > kLineCut && line[kLineCut] != ' ';
  if (line.size() > kLineCut) line = line.substr(0, kLineCut);
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) {
      if (cut_inside_call) break;
      end = line.size();
    }
    const std::string_view call = line.substr(pos, end - pos);
    pos = end + 1;
    if (call.empty()) continue;
    // A full table skips the remaining calls one by one; nothing already stored is displaced.
    if (contest.WorkedTable.size() >= static_cast<size_t>(kKnownStationsMax)) continue;
    if (memory.LargestFreeBlock() <= 24) continue;

    WorkedRecord record;
    record.fill(' ');
    // The key is ten characters, padded with blanks, so calls that agree in their first ten count
    // as the same station.
    std::memcpy(record.data(), call.data(), std::min<size_t>(call.size(), 10));
    record[10] = kKnownStationMark;

    // Stns.dta should already be sorted; an out-of-order call is put in its
    // place and a repeated one dropped, so the dupe check's order holds.
    auto& table = contest.WorkedTable;
    const auto less10 = [](const WorkedRecord& a, const WorkedRecord& b) {
      return std::memcmp(a.data(), b.data(), 10) < 0;
    };
    // Calls that arrive in order are appended without a search. Past this test the last record is
    // not less than the new one, so lower_bound finds a real record and reading it is valid.
    if (table.empty() || less10(table.back(), record)) {
      table.push_back(record);
      continue;
    }
    const auto at = std::lower_bound(table.begin(), table.end(), record, less10);
    if (std::memcmp(at->data(), record.data(), 10) == 0) continue;
    table.insert(at, record);
  }
}

}  // namespace kolvarn
