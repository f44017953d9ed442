// The in-memory contest state: worked calls, band counters, multiplier flags,
// the per-minute QSO counters, the listed QSOs, the last call analysis and the
// own-station facts.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "model/qso.h"

namespace kolvarn {

inline constexpr int kWorkedTableMax = 6000;
inline constexpr int kKnownStationsMax = 5000;
inline constexpr int kSummaryMax = 4500;
inline constexpr int kEntitiesMax = 400;
inline constexpr int kOblastCount = 92;
inline constexpr int kBandCount = 6;
inline constexpr char kKnownStationMark = '*';

// 1-10 call (cut to 10, blank-padded), 11-22 one mark per band and mode.
using WorkedRecord = std::array<char, 22>;

struct BandCounters {
  int32_t QsosCw = 0;
  int32_t QsosSsb = 0;
  int32_t Points = 0;
  int32_t DxccMults = 0;
  int32_t OblastMults = 0;
  bool operator==(const BandCounters&) const = default;
};

struct CallAnalysis {
  uint16_t EntityIndex = 0;  // 0 = unknown
  bool IsHome = false;
  std::string PredictedOblast;  // up to 4, empty when none

  bool operator==(const CallAnalysis&) const = default;
};

struct ContestState {
  std::vector<WorkedRecord> WorkedTable;  // sorted by the first 10 bytes, at most 6000
  bool WorkedTableOverflow = false;  // a call found no room and was not recorded
  // Calls worked after the table was full, sorted like it: they still dupe,
  // though the partial check (which reads the table) no longer lists them.
  std::vector<WorkedRecord> WorkedBeyondTable;
  bool WorkedTableFullReported = false;
  uint8_t WorkedColumn = 17;

  std::array<BandCounters, 8> BandScore{};  // 1..6 bands, 7 totals; 0 unused
  std::array<std::array<bool, 7>, kEntitiesMax + 1> DxccMultFlags{};   // [entity][band]
  std::array<std::array<bool, 7>, kOblastCount + 1> OblastMultFlags{};  // [oblast][band]
  std::array<uint8_t, 11> MinuteQsoCounts{};                            // 1..10

  // The QSOs kept in memory, in log order (each shown as its summary line);
  // changed only through the log's owner (logfile/qso_log.h).
  std::vector<Qso> QsoSummaryList;
  uint16_t SummaryCapacity = 0;
  // The last QSOs logged or read, listed or not (the list stops at its limit,
  // the log goes on): what the recent-QSO window shows.
  std::deque<Qso> RecentQsos;

  CallAnalysis Analysis;

  uint16_t OwnEntity = 0;
  char OwnContinent = '1';
  bool FixedExchange = false;

  bool operator==(const ContestState&) const = default;
};

// Bytes a summary line costs; with less free memory no line is kept.
inline constexpr uint32_t kSummaryLineBytes = 56;
// QSOs the recent-QSO window shows.
inline constexpr size_t kRecentQsoCount = 7;

}  // namespace kolvarn
