// The one line editor: its keys on a text and cursor, for each kind of field.
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"

namespace kolvarn {
namespace {

// Runs a table of single edits through the line editor's insert, erase and key functions,
// comparing text, cursor and return value after each. The three fields differ in what a full text
// does with one more character and in whether dots can be erased. Rows are independent: each
// starts from its own text and cursor.
constexpr LineField kRefusing{4};
constexpr LineField kPushing{4, false};
constexpr LineField kDate{11, false, "."};

struct Step {
  const char* name;
  const LineField& field;
  std::string text;
  // Counts from 1, and length + 1 is the place after the last character: inserting B at 2 in "AC"
  // gives "ABC" with the cursor at 3.
  size_t cursor;
  char op;  // 'i' insert ch, 'b' Backspace, 'k' an extended key (scan), 'p' a plain key
  // The character for 'i', a key code for 'k' and 'p', unused for 'b'.
  uint8_t arg;
  std::string want_text;
  size_t want_cursor;
  // Stays true for Backspace rows, since EraseLeft's outcome is not captured; false means the
  // character or key was not taken.
  bool want_result = true;
};

TEST(LineEditor, KeysOnEachKindOfField) {
  const Step steps[] = {
      {"insert in the middle", kRefusing, "AC", 2, 'i', 'B', "ABC", 3},
      {"a full refusing field takes nothing", kRefusing, "ABCD", 2, 'i', 'X', "ABCD", 2, false},
      {"a full pushing field loses its last character", kPushing, "ABCD", 2, 'i', 'X', "AXBC", 3},
      {"a pushing field refuses past its end", kPushing, "ABCD", 5, 'i', 'X', "ABCD", 5, false},
      {"a loaded over-long text keeps its length", kPushing, "ABCDEF", 1, 'i', 'X', "XABCDE", 2},
      {"Backspace erases left", kRefusing, "ABC", 3, 'b', 0, "AC", 2},
      {"Backspace at the start does nothing", kRefusing, "ABC", 1, 'b', 0, "ABC", 1},
      {"Backspace steps over a fixed dot", kDate, "MAR.17.2001", 5, 'b', 0, "MAR.17.2001", 4},
      {"Del keeps a fixed dot", kDate, "MAR.17.2001", 4, 'k', key::kDel, "MAR.17.2001", 4},
      {"Del erases under the cursor", kRefusing, "ABC", 2, 'k', key::kDel, "AC", 2},
      {"Del after the end does nothing", kRefusing, "ABC", 4, 'k', key::kDel, "ABC", 4},
      {"Home", kRefusing, "ABC", 3, 'k', key::kHome, "ABC", 1},
      {"End is after the last character", kRefusing, "ABC", 1, 'k', key::kEnd, "ABC", 4},
      {"Left stops at the start", kRefusing, "ABC", 1, 'k', key::kLeft, "ABC", 1},
      {"Right stops after the end", kRefusing, "ABC", 4, 'k', key::kRight, "ABC", 4},
      {"another scan code is not the editor's", kRefusing, "ABC", 2, 'k', key::kUp, "ABC", 2, false},
      {"a plain key with Home's code is not Home", kRefusing, "ABC", 3, 'p', key::kHome, "ABC", 3,
       false},
  };
  for (const Step& s : steps) {
    // Working copies, because the editor changes text and cursor in place and the table is const.
    std::string text = s.text;
    size_t cursor = s.cursor;
    bool result = true;
    if (s.op == 'i') result = InsertAtCursor(s.field, text, cursor, static_cast<char>(s.arg));
    if (s.op == 'b') EraseLeft(s.field, text, cursor);
    if (s.op == 'k') result = EditCursorKey(s.field, text, cursor, Ext(s.arg));
    // Same code but without Ext, so Home's number must leave the cursor at 3 and return false.
    if (s.op == 'p') result = EditCursorKey(s.field, text, cursor, Key{s.arg});
    EXPECT_EQ(text, s.want_text) << s.name;
    EXPECT_EQ(cursor, s.want_cursor) << s.name;
    EXPECT_EQ(result, s.want_result) << s.name;
  }
}

}  // namespace
}  // namespace kolvarn
