// An 80 x 25 cell model of the PC colour text screen. It is the truth of what
// the operator sees; a renderer mirrors it to the terminal. Drawing happens in
// a window: positions are relative to its top-left corner, and writing wraps
// and scrolls inside it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolvarn {

class TextScreen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  struct Cell {
    uint8_t ch = ' ';
    uint8_t fg = 7;  // 0..15
    uint8_t bg = 0;  // 0..7
    bool operator==(const Cell&) const = default;
  };

  TextScreen();

  // Screen coordinates, 1-based; an invalid rectangle is ignored. Cursor goes to (1, 1).
  void Window(int x1, int y1, int x2, int y2);
  // Window-relative; a position outside the window is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cx_; }
  int WhereY() const { return cy_; }
  void TextColor(int colour) { fg_ = static_cast<uint8_t>(colour & 15); }
  void TextBackground(int colour) { bg_ = static_cast<uint8_t>(colour & 7); }
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }

  void ClrScr();  // whole window in the current colours, cursor to (1, 1)
  void ClrEol();  // from the cursor to the window's right edge

  // Every byte is a glyph (codes 0..31 included); nothing is a control code.
  void Write(std::string_view bytes);
  void WriteChar(uint8_t ch);
  void NewLine();  // line end: column 1 of the next row, scrolling at the bottom
  void WriteLn(std::string_view bytes) { Write(bytes); NewLine(); }

  // The current window, in screen coordinates.
  int WindowLeft() const { return wx1_; }
  int WindowTop() const { return wy1_; }
  int WindowRight() const { return wx2_; }
  int WindowBottom() const { return wy2_; }

  // Inspection in screen coordinates (1-based).
  const Cell& At(int x, int y) const { return cells_[y - 1][x - 1]; }
  std::string RowText(int y) const;                 // the 80 bytes of row y
  std::string Text(int x, int y, int length) const;  // bytes of a run of cells on one row
  // Puts back a cell read with At, in screen coordinates; window, cursor and
  // colours stay as they are (a window's last cell is put without a scroll).
  void Put(int x, int y, const Cell& cell);
  int CursorScreenX() const { return wx1_ + cx_ - 1; }
  int CursorScreenY() const { return wy1_ + cy_ - 1; }

  // Change tracking for renderers: rows touched since the last ClearDirty().
  bool RowDirty(int y) const { return dirty_[y - 1]; }
  bool AnyDirty() const { return any_dirty_; }
  void ClearDirty();
  void MarkAllDirty();

 private:
  void PutCell(uint8_t ch);
  void ScrollUp();

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  std::array<bool, kRows> dirty_{};
  bool any_dirty_ = true;
  int wx1_ = 1, wy1_ = 1, wx2_ = kCols, wy2_ = kRows;
  int cx_ = 1, cy_ = 1;
  uint8_t fg_ = 7, bg_ = 0;
};

}  // namespace kolvarn
