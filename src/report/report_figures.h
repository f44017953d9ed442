// The figures of a contest report: what the log says about the contest once
// every QSO is scored again in log order, as a start-up on the log scores it.
// Pure: QSO values in, figures out. The same figures feed the report file
// written after the contest and the dashboard of a running logger.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/export_log.h"
#include "model/contest_state.h"
#include "model/qso.h"
#include "model/reference_data.h"
#include "platform/codepage.h"

namespace kolvarn {

struct ReportStation {
  std::string Call;  // the own call the QSOs are scored for
  std::string Contest;
  std::string Entry;
  std::string Name;
};

struct ReportSource {
  ReportStation Station;
  // In log order. Their score columns are ignored: the report scores again.
  std::vector<Qso> Qsos;
  // The operator at the key for a QSO, where something knows it; may be empty.
  std::function<std::string(const Qso&)> OperatorOf;
  // The code page of the log's texts (calls, exchanges, head values).
  CodePage Page = CodePage::k437;
};

// The head's station values and the QSOs of a log as the exporters read them
// (the Qso values the replay at start-up would log, every one of them).
ReportSource ReportSourceOfExportLog(const ExportLog& log);
ReportSource ReportSourceOfLog(std::string_view log_content);

// Minutes since 1970-01-01 00:00 UTC; kNoTime when a QSO's date or time is unreadable.
inline constexpr int64_t kNoTime = INT64_MIN;

struct ReportQso {
  int64_t Minute = kNoTime;
  int Band = 1;
  int Mode = 1;  // 1 CW, 2 SSB
  std::string Call;  // trimmed
  std::string Sent;
  std::string Rcvd;
  bool Dupe = false;
  int Points = 0;          // 0 for a dupe or an unknown entity
  std::string NewDxcc;     // the multiplier this QSO brought, empty when none
  std::string NewOblast;
  uint16_t Entity = 0;     // 0 unknown
  char Continent = ' ';    // the entity's continent code, blank when unknown
  std::string Pc;          // the PC that logged it, empty for this one
  std::string Operator;
};

struct ReportHour {
  int64_t Start = 0;                  // minute of the hour's start
  std::array<int, kBandCount + 1> ByBand{};  // 1..6
  std::array<int, 3> ByMode{};        // 1 CW, 2 SSB
  int Total = 0;
};

// The busiest stretch of a given length: QSOs timed in [Start, Start + length).
struct ReportWindow {
  int Minutes = 0;
  int Qsos = 0;
  int64_t Start = kNoTime;
};

struct ReportRatePoint {
  int64_t Minute = 0;  // QSOs timed in the hour before, up to and including this minute
  int Qsos = 0;
};

// Totals after QSO i of the log, in log order (the order the score grows in).
struct ReportProgress {
  int64_t Minute = kNoTime;
  int Qsos = 0;
  int32_t Points = 0;
  int32_t DxccMults = 0;
  int32_t OblastMults = 0;
  int32_t Score = 0;
};

struct ReportBandRun {
  int64_t Start = 0;
  int64_t End = 0;  // the last QSO's minute
  int Band = 1;
  int Qsos = 0;
};

struct ReportCount {
  std::string Name;
  int Qsos = 0;
  std::string Group;  // an entity's continent code
};

struct ReportOblast {
  std::string Code;
  std::array<int, kBandCount + 1> ByBand{};  // QSOs that counted for it, 1..6
};

struct ReportSerialGap {
  int From = 0;  // first missing number
  int To = 0;    // last missing number
};

struct ReportSerialRepeat {
  int Serial = 0;
  int Times = 0;
};

struct ReportOffTime {
  int64_t Start = 0;  // minute of the QSO before the gap
  int64_t End = 0;    // minute of the QSO after it
  int Minutes = 0;
};

// The QSOs of one PC or one operator.
struct ReportGroup {
  std::string Name;
  int Qsos = 0;
  int32_t Points = 0;
  std::array<int, kBandCount + 1> ByBand{};
  std::vector<int> Hours;  // QSOs in each of ReportFigures::Hours
  ReportWindow Best60{60};
};

struct ReportFigures {
  ReportStation Station;
  std::array<BandCounters, 8> Score{};  // 1..6 bands, 7 totals, as the score table
  int32_t ClaimedScore = 0;
  std::vector<ReportQso> Qsos;
  std::vector<ReportHour> Hours;  // every clock hour from the first QSO's to the last's
  ReportWindow Best10{10};
  ReportWindow Best60{60};
  std::vector<ReportRatePoint> Rate;
  std::vector<ReportProgress> Progress;
  std::vector<ReportBandRun> BandRuns;
  std::vector<ReportCount> Continents;  // most QSOs first
  std::vector<ReportCount> Entities;
  std::vector<ReportOblast> Oblasts;    // in the oblast list's order
  std::vector<ReportSerialGap> SerialGaps;
  std::vector<ReportSerialRepeat> SerialRepeats;
  std::vector<ReportOffTime> OffTimes;
  std::vector<ReportGroup> Pcs;        // only when QSOs come from more than one PC
  std::vector<ReportGroup> Operators;  // only when an operator is known
  int64_t First = kNoTime;  // the earliest QSO's minute
  int64_t Last = kNoTime;   // the latest
  int Dupes = 0;
  int UntimedQsos = 0;  // QSOs whose date or time could not be read
};

// Off-times are gaps between QSOs longer than this.
inline constexpr int kOffTimeMinutes = 30;
// Steps of the rate-over-time line.
inline constexpr int kRateStepMinutes = 10;

ReportFigures ComputeReportFigures(const ReportSource& source, const ReferenceTables& ref);

// "2001-03-17T07:11Z" for a minute; empty for kNoTime.
std::string ReportTimeText(int64_t minute);

}  // namespace kolvarn
