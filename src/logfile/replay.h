// Replaying an existing log at start-up: every QSO line of the old log is logged
// again (same band, mode, time, call and exchanges), which rebuilds the whole
// contest state and gives each QSO a freshly scored line for the new log.
//
// Contract of the headless core, ReplayLogContent:
//  - Input: the old log's whole content (any line ends). Head lines, the column
//    header, dashed lines and an end section are skipped; so are lines too short
//    to hold a call. It never reads or writes a file and never touches a screen.
//  - Output: `new_lines` gets one rebuilt 74-character QSO line with CR LF per
//    replayed QSO, appended; the caller writes them behind a fresh head section
//    (the caller decides how the file is made safe on disk).
//  - State: the records referred to by ReplayRecords. ContestState gets every
//    replayed QSO (worked table, band counters, multiplier flags, summary lines;
//    the per-minute counters are left alone). Afterwards the current band and mode,
//    HourText, MinuteText, DateText, Call, Rcvd and SentNumber hold those of the
//    last QSO line, SentNumber stepped to the next serial (an oblast code stays);
//    LastCall, LastSent, SentSerial, LastHourText and LastMinuteText are restored.
//    With no QSO line SentNumber keeps its value ("12" becomes the remembered hour
//    in WRITELOG). Replaying the rebuilt lines again gives the same lines.
//  - Before the call: the reference tables and known stations are loaded and the
//    own-station facts set (scoring needs them), ContestState holds no QSOs.
//  - A QSO line that does not begin with a date takes the date of the line before
//    it (the contest date DateText.YearText for the first one).
//  - `after_each_line` runs after every line of the old log, QSO line or not.
//
// ReplayLog adds the "Reading log:" counter on the screen and discards keys
// pressed meanwhile.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/program.h"
#include "rules/scoring.h"

namespace kolvarn {

struct ReplayRecords {
  ContestState& contest;
  const ReferenceTables& ref;
  StationSetup& setup;  // Band, Mode, SentNumber; LoggingMode read
  ClockState& clock;    // DateText, HourText, MinuteText; YearText read
  EntryLine& entry;     // Call, Rcvd, IsDupe
  OperatingState& op;   // LastCall, LastSent, SentSerial, LastHourText, LastMinuteText
};

ReplayRecords ReplayRecordsOf(Program& p);

struct ReplayResult {
  int LinesRead = 0;     // every line of the old log
  int QsosReplayed = 0;  // QSO lines logged again
};

ReplayResult ReplayLogContent(const ReplayRecords& r, std::string_view old_log,
                              std::string& new_lines,
                              const std::function<void()>& after_each_line = {});

// The start-up replay with its screen counter; keys typed meanwhile are dropped.
ReplayResult ReplayLog(Program& p, std::string_view old_log, std::string& new_log_lines);

// A line of more than 55 characters whose first ':' is at position 21 or later and
// which does not contain "score".
bool IsQsoLine(std::string_view line);

// Reads date, band, mode, time, call, sent and received exchange of a QSO line into
// `date` and the records; false when the line holds no call (band, mode and time
// are still taken).
bool ParseQsoLine(const ReplayRecords& r, std::string_view line, std::string& date);

// Logs the parsed QSO again: counts, analyses, dupe-checks, scores, appends its line
// (dated `date`) to new_lines and its summary line to the list.
void ReplayQso(const ReplayRecords& r, std::string_view date, std::string& new_lines);

// The call analysis used when QSOs are logged again: no minimum length, a key of up
// to 12 characters, a home call's area digit taken from the key, nothing predicted.
CallAnalysis AnalyseReplayedCall(const ReferenceTables& ref, std::string_view call);

// The scoring step shared by replay and rescoring: counts the QSO on its band and
// mode, analyses the call, dupe-checks it in worked_column and scores a non-dupe of
// a known entity. `rcvd` (4 characters) may get its '?' mark. Returns true for a
// dupe. The DXCC label comes back padded to 4. contest.Analysis is left as it was.
bool ScoreLoggedAgain(ContestState& contest, const ReferenceTables& ref, int band, int mode,
                      int worked_column, std::string_view call, std::string& rcvd,
                      QsoScoreColumns& columns);

}  // namespace kolvarn
