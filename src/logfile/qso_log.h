// The log's one owner: the QSOs kept in memory (the QsoSummaryList and the
// recent ones), the log file (durable append, rewrite, the copy held open in
// case it is moved away) and its frequency side file. Every QSO enters the log
// through AddQso, wherever it comes from; nothing else changes the list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/program.h"
#include "model/qso.h"

namespace kolvarn {

// Keeps a QSO among the recent ones, and in the list unless the list is full
// (capacity or 4500) or less than one line's worth of memory is free. Callers
// without a memory figure (the replay, the export tool) pass none. True when
// it was listed.
bool ListQso(ContestState& contest, const Qso& qso, uint32_t free_bytes = UINT32_MAX);
// Takes the listed QSO at index (0-based) out of the list.
void EraseListedQso(ContestState& contest, size_t index);
// Puts an edited QSO in the place of the listed one at index (0-based).
void ReplaceListedQso(ContestState& contest, size_t index, const Qso& qso);

// QSOs that were logged but are not listed (the list was full): they are in
// the log file only, so a rewrite from the list would lose them.
int QsosOutsideSummaryList(const ContestState& contest);

// Hands a QSO to the log: scores it (its call analysed as `analysis`), lists
// it, and appends its line to the log file and its frequency to the side file,
// each durably, in that order. A log that has gone is first written again
// (RestoreMissingLog). Returns true for a dupe.
bool AddQso(Program& p, Qso qso, const CallAnalysis& analysis);

// Creates the log (replacing any file of that name) holding the head section.
void WriteLogHeader(Program& p);
// After every write of the log: holds the file now under its name, and its size.
void NoteLogWritten(Program& p);

// When the log file has gone since start-up (deleted by hand or by a tool),
// writes it again whole, head and every listed QSO, so that the QSOs on screen
// do not vanish from disk; true when it did so. When QSOs are in the file only
// (beyond the list's limit), the list cannot rebuild it whole: the file moved
// away, still held open and unchanged, is written back instead (false: the
// caller appends), or else the program ends, writing nothing, and the message
// quotes pending_line (the QSO being logged, if any) so it can be entered again.
bool RestoreMissingLog(Program& p, int qsos_only_in_file, std::string_view pending_line);

// Headless rewrite: resets the scoring, rescores every listed QSO in order (in
// its own year) and returns the new log text (head and QSO lines). The listed
// QSOs get their new score columns. `progress(i)` runs after QSO i (1-based).
std::string RewriteLogContent(Program& p, const std::function<void(int)>& progress = {});
// Replaces the log with a rewritten text and the side file with the listed
// QSOs' frequencies, each durably.
void ReplaceLogFiles(Program& p, std::string_view log_text);

}  // namespace kolvarn
