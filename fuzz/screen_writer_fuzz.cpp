// Arbitrary bytes as a stream of screen operations: the cell model must keep its
// cursor inside the window and its colours in range, whatever is written.
#include <cstdint>
#include <cstdlib>

#include "platform/text_screen.h"

using kolvarn::TextScreen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextScreen s;
  size_t i = 0;
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  while (i < size) {
    switch (next() % 8) {
      case 0: {
        const int x1 = next() % 82, y1 = next() % 27, x2 = next() % 82, y2 = next() % 27;
        s.Window(x1, y1, x2, y2);
        break;
      }
      case 1: s.GotoXY(next() % 82, next() % 27); break;
      case 2: s.TextColor(next()); break;
      case 3: s.TextBackground(next()); break;
      case 4: s.ClrScr(); break;
      case 5: s.ClrEol(); break;
      case 6: s.NewLine(); break;
      default: {
        const size_t n = static_cast<size_t>(next());
        for (size_t k = 0; k < n && i < size; ++k) s.WriteChar(static_cast<uint8_t>(next()));
      }
    }
    if (s.WindowLeft() < 1 || s.WindowRight() > TextScreen::kCols || s.WindowTop() < 1 ||
        s.WindowBottom() > TextScreen::kRows || s.CursorScreenX() < s.WindowLeft() ||
        s.CursorScreenX() > s.WindowRight() || s.CursorScreenY() < s.WindowTop() ||
        s.CursorScreenY() > s.WindowBottom())
      std::abort();
  }
  for (int y = 1; y <= TextScreen::kRows; ++y)
    for (int x = 1; x <= TextScreen::kCols; ++x)
      if (s.At(x, y).fg > 15 || s.At(x, y).bg > 7) std::abort();
  return 0;
}
