// Replaying an existing log at start-up: every QSO line of the old log is read
// into a Qso and handed to the log again (same band, mode, time, call and
// exchanges), which rebuilds the whole contest state and gives each QSO a
// freshly scored line for the new log.
//
// Contract of the headless core, ReplayLogContent:
//  - Input: the old log's whole content (any line ends). Head lines, the column
//    header, dashed lines, an end section and any line that is no QSO line
//    (too short to hold a call, no band where the band stands: a remark typed
//    by hand, garbage) are skipped and change nothing. It never reads or
//    writes a file and never touches a screen.
//  - Output: `new_lines` gets one rebuilt 74-character QSO line with CR LF per
//    replayed QSO, appended; the caller writes them behind a fresh head section
//    (the caller decides how the file is made safe on disk).
//  - State: ContestState gets every replayed QSO (worked table, band counters,
//    multiplier flags, listed and recent QSOs; the per-minute counters are left
//    alone). The entry line is left alone. What start-up takes from the last
//    QSO is set in one place (TakeStartUpFromLastQso): band and mode, DateText,
//    YearText, HourText, MinuteText and SentNumber stepped to the next serial
//    (an oblast code stays); LastCall, LastSent, SentSerial, LastHourText and
//    LastMinuteText. With no QSO line SentNumber keeps its value ("12" becomes
//    the remembered hour in WRITELOG). Replaying the rebuilt lines again gives
//    the same lines.
//  - Before the call: the reference tables and known stations are loaded and the
//    own-station facts set (scoring needs them), ContestState holds no QSOs.
//  - A QSO line that does not begin with a date takes the date of the QSO line
//    before it (the contest date DateText.YearText for the first one).
//  - `after_each_line` runs after every line of the old log, QSO line or not,
//    with the counts so far.
//
// ReplayLog adds the "Reading log:" counter on the screen and discards keys
// pressed meanwhile.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/program.h"
#include "logfile/frequency_file.h"
#include "model/qso.h"

namespace kolvarn {

struct ReplayRecords {
  ContestState& contest;
  const ReferenceTables& ref;
  StationSetup& setup;  // Band, Mode, SentNumber; LoggingMode read
  ClockState& clock;    // DateText, YearText, HourText, MinuteText
  OperatingState& op;   // LastCall, LastSent, SentSerial, LastHourText, LastMinuteText
};

ReplayRecords ReplayRecordsOf(Program& p);

struct ReplayResult {
  int LinesRead = 0;     // every line of the old log
  int QsosReplayed = 0;  // QSO lines logged again
  // Band and side-file key of every QSO replayed, listed or not, in log order:
  // what the frequency side file is matched to.
  std::vector<KeyedQso> Keys;
};

ReplayResult ReplayLogContent(const ReplayRecords& r, std::string_view old_log,
                              std::string& new_lines,
                              const std::function<void(const ReplayResult&)>& after_each_line = {});

// The start-up replay with its screen counter; keys typed meanwhile are dropped.
ReplayResult ReplayLog(Program& p, std::string_view old_log, std::string& new_log_lines);

// A line of more than 55 characters whose first ':' is at position 21 or later and
// which does not contain "score".
bool IsQsoLine(std::string_view line);

// The QSO a line of the log stands for: date, band, mode, time, call, sent and
// received exchange (score columns left to the scoring). `before` is the QSO
// read last, or the contest date at the start: a line without a date takes
// its date and year. nullopt when the line is no QSO line (see above).
std::optional<Qso> ParseQsoLine(std::string_view line, const Qso& before);

// The call analysis used when QSOs are logged again: no minimum length, a key of up
// to 12 characters, a home call's area digit taken from the key, nothing predicted.
CallAnalysis AnalyseReplayedCall(const ReferenceTables& ref, std::string_view call);

}  // namespace kolvarn
