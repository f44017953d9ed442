// Rebuilding the log file and every score from the summary list after an edit.
//
// The summary list is the only source: its columns 1-41 are read, the score
// columns are written back in place, and the log file is replaced as a whole
// (temporary file, flushed, renamed over the log), so a crash at any moment
// leaves either the old complete log or the new one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/program.h"

namespace kolvarn {

// One QSO's fields as the editor and the rewrite handle them; texts blank padded.
struct QsoFields {
  std::string DateText = "      ";  // 6
  std::string BandLabel = "   ";    // 3
  int Band = 1;
  std::string ModeLabel = "  ";  // 2
  int Mode = 1;
  std::string Time = "     ";  // 5
  std::string HourText = "  ";
  std::string MinuteText = "  ";
  std::string Call = std::string(12, ' ');
  std::string Sent = "    ";
  std::string Rcvd = "    ";
};

// Fields of a summary line (columns 1-41; a short line reads as blanks).
QsoFields SplitSummaryLine(std::string_view line);

// Numeric hour of the fields (leading blanks ignored, 0 when not a number).
int HourValue(const QsoFields& fields);

// QSOs that were logged but have no summary line (the list was full): they are in
// the log file only, so a rewrite from the list would lose them.
int QsosOutsideSummaryList(const ContestState& contest);

// Rescoring one QSO: counters, analysis, dupe check and scoring as the replay does,
// its file line appended to file_text, summary line `index` (1-based) updated in place.
void RescoreQso(ContestState& contest, const ReferenceTables& ref, std::string_view year_text,
                const QsoFields& fields, int index, std::string& file_text);

// The year of each QSO of the summary list, counted back from the last QSO's
// `last_year`: summary lines hold no year, so a log that runs over New Year
// steps back one year where a DEC. line is followed by a JAN. line.
std::vector<std::string> QsoYears(const std::vector<std::string>& summary_list,
                                  const std::string& last_year);

// Headless rewrite: resets the scoring, rescores every summary line in order and
// returns the new log text (header and QSO lines). `last` receives the last QSO's
// fields (unchanged for an empty list). `progress(i)` runs after QSO i.
// Touches no screen.
std::string RewriteLogContent(Program& p, QsoFields& last,
                              const std::function<void(int)>& progress = {});

// The rewrite with its "Rewriting Log:" counter; replaces the log file durably.
// The caller sets the text background first and checks QsosOutsideSummaryList.
void RewriteLog(Program& p, QsoFields& last);

}  // namespace kolvarn
