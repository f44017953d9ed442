// Editing the log afterwards: the log editor and delete-last.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/program.h"
#include "editing/rewrite.h"

namespace kolvarn {

// The seven-row editor over the recent-QSO window (Alt+E). Returns when closed;
// after any change the log is rewritten and rescored. Does nothing without QSOs.
void LogEditor(Program& p);

// Removes the last QSO from memory, the file and every score (Alt+Y).
void DeleteLastQso(Program& p);

// The 38-character edit line of a summary line: band, mode, time, call, sent, received.
std::string EditLineOf(std::string_view summary_line);

// Whether a typed (upper-cased) character may be inserted at this edit-line column.
bool EditCharAllowed(char c, int column);

// The entry a committed edit line stands for: the date kept from the old entry and
// the six fields split by blanks (41 characters), or nullopt when the QSO is deleted
// (its call compares lower than "1").
std::optional<std::string> CommitEditLine(std::string_view edit_line, std::string_view old_entry);

// Refuses an edit that would lose QSOs kept only in the file; true when refused
// (a notice was shown and acknowledged by a key).
bool RefuseEditOfUnlistedQsos(Program& p);

}  // namespace kolvarn
