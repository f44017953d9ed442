// Editing the log afterwards: the log editor and delete-last.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/key_table.h"
#include "model/program.h"
#include "editing/rewrite.h"

namespace kolvarn {

// The seven-row editor over the recent-QSO window (Alt+E). Returns when closed;
// after any change the log is rewritten and rescored. Does nothing without QSOs.
void LogEditor(Program& p);
// The log editor's key table, for the checks of every mode's keys.
ModeKeyRows LogEditorKeyTable();

// Removes the last QSO from memory, the file and every score (Alt+Y), keeps
// it for RestoreDeletedQso and says so over the log heading.
void DeleteLastQso(Program& p);

// Puts the QSO Alt+Y deleted back at the end of the log (Alt+U): its line,
// score, multipliers, worked mark, frequency and the serial number it took.
// The error tone when there is none to restore.
void RestoreDeletedQso(Program& p);

// Drops the deleted QSO (a new QSO was logged after it) and its notice.
void ForgetDeletedQso(Program& p);

// "Deleted 14 CW 12:00 UA3DX. Alt+U undoes it" for a summary line.
std::string DeletedQsoNotice(std::string_view summary_line);

// The 38-character edit line of a summary line: band, mode, time, call, sent, received.
std::string EditLineOf(std::string_view summary_line);

// Whether a typed (upper-cased) character may be inserted at this edit-line column.
bool EditCharAllowed(char c, int column);

// The entry a committed edit line stands for: the date kept from the old entry and
// the six fields split by blanks (41 characters), or nullopt when the QSO is deleted
// (its call compares lower than "1").
std::optional<std::string> CommitEditLine(std::string_view edit_line, std::string_view old_entry);

// Why an edited line cannot be committed: the reason (at most 39 characters)
// and the edit-line column of the field at fault.
struct EditLineRefusal {
  std::string Reason;
  int Column = 1;
  bool operator==(const EditLineRefusal&) const = default;
};

// Nothing when the edit line commits to a QSO line that the log reads back
// as it stands: a contest band, CW or SB, a time 00:00..23:59, a call with a
// letter and a digit, every word within its column and no seventh word. A
// blank call is refused too: a QSO is deleted only by Alt+Y.
std::optional<EditLineRefusal> RefuseEditLine(std::string_view edit_line);

// Refuses an edit that would lose QSOs kept only in the file; true when refused
// (a notice was shown and acknowledged by a key).
bool RefuseEditOfUnlistedQsos(Program& p);

}  // namespace kolvarn
