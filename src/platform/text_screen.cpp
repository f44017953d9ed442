/*
 * Keeps the cell grid and draws into it through a window. Written bytes go through PutCell, which
 * wraps with NewLine, which in turn scrolls with ScrollUp at the bottom row. The cursor is
 * window-relative and 1-based while cells_ is 0-based, hence the repeated offsets. Code that
 * changes cells also marks their rows and any_dirty_, since a renderer learns of changes from
 * these flags.
 */
#include "platform/text_screen.h"

namespace kolvarn {

TextScreen::TextScreen() { MarkAllDirty(); }

void TextScreen::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kCols || y2 > kRows || x1 > x2 || y1 > y2) return;
  wx1_ = x1;
  wy1_ = y1;
  wx2_ = x2;
  wy2_ = y2;
  cx_ = 1;
  cy_ = 1;
}

void TextScreen::GotoXY(int x, int y) {
  // The limits are the window's size: with columns 11 to 20, x may be 1 to 10.
  if (x < 1 || y < 1 || x > wx2_ - wx1_ + 1 || y > wy2_ - wy1_ + 1) return;
  cx_ = x;
  cy_ = y;
}

void TextScreen::ClrScr() {
  const Cell blank{' ', fg_, bg_};
  for (int y = wy1_; y <= wy2_; ++y) {
    for (int x = wx1_; x <= wx2_; ++x) cells_[y - 1][x - 1] = blank;
    dirty_[y - 1] = true;
  }
  any_dirty_ = true;
  cx_ = 1;
  cy_ = 1;
}

void TextScreen::ClrEol() {
  const int y = wy1_ + cy_ - 1;
  for (int x = wx1_ + cx_ - 1; x <= wx2_; ++x) cells_[y - 1][x - 1] = Cell{' ', fg_, bg_};
  dirty_[y - 1] = true;
  any_dirty_ = true;
}

void TextScreen::Write(std::string_view bytes) {
  for (char c : bytes) PutCell(static_cast<uint8_t>(c));
}

void TextScreen::WriteChar(uint8_t ch) { PutCell(ch); }

void TextScreen::PutCell(uint8_t ch) {
  const int x = wx1_ + cx_ - 1;
  const int y = wy1_ + cy_ - 1;
  cells_[y - 1][x - 1] = Cell{ch, fg_, bg_};
  dirty_[y - 1] = true;
  any_dirty_ = true;
  // The wrap comes right after the last column is filled, so writing the window's bottom-right
  // cell scrolls it at once.
  if (++cx_ > wx2_ - wx1_ + 1) NewLine();
}

void TextScreen::NewLine() {
  cx_ = 1;
  if (++cy_ > wy2_ - wy1_ + 1) {
    cy_ = wy2_ - wy1_ + 1;
    ScrollUp();
  }
}

void TextScreen::ScrollUp() {
  // Runs top down so that each row is copied up before it is overwritten. A one-row window skips
  // this loop and is only blanked.
  for (int y = wy1_; y < wy2_; ++y) {
    for (int x = wx1_; x <= wx2_; ++x) cells_[y - 1][x - 1] = cells_[y][x - 1];
    dirty_[y - 1] = true;
  }
  for (int x = wx1_; x <= wx2_; ++x) cells_[wy2_ - 1][x - 1] = Cell{' ', fg_, bg_};
  dirty_[wy2_ - 1] = true;
  any_dirty_ = true;
}

void TextScreen::Put(int x, int y, const Cell& cell) {
  if (x < 1 || y < 1 || x > kCols || y > kRows) return;
  cells_[y - 1][x - 1] = Cell{cell.ch, static_cast<uint8_t>(cell.fg & 15), static_cast<uint8_t>(cell.bg & 7)};
  dirty_[y - 1] = true;
  any_dirty_ = true;
}

std::string TextScreen::RowText(int y) const { return Text(1, y, kCols); }

std::string TextScreen::Text(int x, int y, int length) const {
  std::string out;
  // Stops at the screen's right edge, so the result can be shorter than length.
  for (int i = 0; i < length && x + i <= kCols; ++i)
    out.push_back(static_cast<char>(cells_[y - 1][x + i - 1].ch));
  return out;
}

void TextScreen::ClearDirty() {
  dirty_.fill(false);
  any_dirty_ = false;
}

void TextScreen::MarkAllDirty() {
  dirty_.fill(true);
  any_dirty_ = true;
}

}  // namespace kolvarn
