// The one line editor of the one-line fields that insert what is typed: the
// entry line's call and exchange, the date and time entry, the message editor,
// the PTT delay and sent-number dialogs, the setup fields and the sent-number
// prompt. A field's differences are data (LineField); the keys that a field
// reads (its key table) and the characters it takes stay with the screen that
// shows it. Three fields edit otherwise and keep their own few lines: the
// speed and auto-CQ pause dialogs type over their digits, and the log editor's
// line is a fixed-width row whose columns each take their own characters.
//
// The cursor is the 1-based column it stands on: text.size() + 1 is after the
// last character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace kolvarn {

struct LineField {
  size_t max = 255;  // the longest text the field holds
  // At max, a typed character is refused (true), or is taken and the last
  // character drops out of the field (false) while the cursor is inside it.
  // A text loaded longer than max keeps its length either way.
  bool full_refuses = true;
  // Characters that Del and Backspace leave standing (the dots of a date).
  std::string_view fixed = {};
};

// Home, End, Left, Right and Del as every field has them; false (nothing
// changed) for any other key.
bool EditCursorKey(const LineField& f, std::string& text, size_t& cursor, Key k);
// Backspace: the cursor one column left, erasing what it lands on.
void EraseLeft(const LineField& f, std::string& text, size_t& cursor);
// Del: erases the character under the cursor.
void EraseAtCursor(const LineField& f, std::string& text, size_t cursor);
// Inserts ch before the cursor and moves the cursor after it; false when refused.
bool InsertAtCursor(const LineField& f, std::string& text, size_t& cursor, char ch);

}  // namespace kolvarn
