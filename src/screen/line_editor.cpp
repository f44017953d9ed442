/*
 * Edits a one-line text the caller owns, keeping no state between calls. The cursor stands on
 * text[cursor - 1], and both ways of erasing share one check that spares the field's fixed
 * characters.
 */
#include "screen/line_editor.h"

#include <algorithm>

#include "platform/keys.h"

namespace kolvarn {

namespace {

bool Erasable(const LineField& f, const std::string& text, size_t index) {
  return index < text.size() && f.fixed.find(text[index]) == std::string_view::npos;
}

}  // namespace

bool EditCursorKey(const LineField& f, std::string& text, size_t& cursor, Key k) {
  switch (k) {
    case Ext(key::kHome): cursor = 1; return true;
    case Ext(key::kEnd): cursor = text.size() + 1; return true;
    case Ext(key::kLeft): if (cursor > 1) --cursor; return true;
    case Ext(key::kRight): if (cursor <= text.size()) ++cursor; return true;
    case Ext(key::kDel): EraseAtCursor(f, text, cursor); return true;
    default: return false;
  }
}

void EraseLeft(const LineField& f, std::string& text, size_t& cursor) {
  if (cursor <= 1) return;
  // The cursor moves even if nothing is erased: with the dot fixed, column 4 of "12.05" leads onto
  // the dot, which stays.
  --cursor;
  if (Erasable(f, text, cursor - 1)) text.erase(cursor - 1, 1);
}

void EraseAtCursor(const LineField& f, std::string& text, size_t cursor) {
  if (cursor >= 1 && Erasable(f, text, cursor - 1)) text.erase(cursor - 1, 1);
}

bool InsertAtCursor(const LineField& f, std::string& text, size_t& cursor, char ch) {
  if (f.full_refuses ? text.size() >= f.max : cursor > f.max) return false;
  const size_t before = text.size();
  text.insert(std::min(cursor - 1, text.size()), 1, ch);
  // Exactly one character drops, so an overlong text keeps its length. With max 3, X typed on the
  // B of ABC gives AXB.
  if (before >= f.max) text.pop_back();
  ++cursor;
  return true;
}

}  // namespace kolvarn
