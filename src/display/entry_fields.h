// The QSO entry line on row 21: its two fields, the cursor, the sent number.
#pragma once

#include <cstddef>

#include "model/program.h"
#include "screen/layout.h"
#include "screen/line_editor.h"

namespace kolvarn {

inline constexpr size_t kCallMax = 12;
inline constexpr size_t kRcvdMax = 4;

// Clear a field's window in the entry line colours and write its text; the
// field's window stays set.
void DrawCallField(const Program& p);
void DrawRcvdField(const Program& p);

// Columns 55-80 from the top of the partial-check list (row 19 while the help
// panel is shown) to row 20, in blue.
void ClearPartialCheckArea(const Program& p);

// The two fields as the line editor sees them: a full field takes a typed
// character at the cursor and loses its last one.
inline constexpr LineField kCallField{kCallMax, false};
inline constexpr LineField kRcvdField{kRcvdMax, false};
const LineField& ActiveLineField(const EntryLine& e);

void RestoreEntryCursor(const Program& p);
// What the entry line holds, as the Enter and log keys read it: the sum of
// kFillCall (a call), kFillRcvd (a received exchange) and kFillCq (CQ mode).
enum EntryFill : int {
  kFillNone = 0, kFillCall = 1, kFillRcvd = 2, kFillBoth = 3,
  kFillCq = 4, kFillCqCall = 5, kFillCqRcvd = 6, kFillCqBoth = 7,
};
int EntryFillCode(const Program& p);

// SentNumber in its window on the entry line.
void DrawSentNumber(const Program& p);

}  // namespace kolvarn
