// Arbitrary bytes as a stream of screen operations. The cell model must keep
// its cursor inside the window and its colours in range, whatever is written.
// The renderer's output, fed to a small ANSI terminal model, must show exactly
// the cells of the model (as their code-page glyphs, never a control code) with
// the cursor where the model has it, after every incremental render.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "platform/codepage.h"
#include "platform/linux/terminal_renderer.h"
#include "platform/text_screen.h"

using kolvarn::CodePage;
using kolvarn::GlyphOf;
using kolvarn::TextScreen;
using kolvarn::fuzz::Fail;
using kolvarn::linux_platform::TerminalCaps;
using kolvarn::linux_platform::TerminalRenderer;

namespace {

constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The checks run over every cell; left out of the coverage feedback, which is
// for the code under test, they cost little.
#define KOLVARN_NOT_COVERED __attribute__((no_sanitize("coverage")))

// What an xterm-like terminal shows after the renderer's bytes: glyph and ANSI
// colour numbers of every cell (-1 where the screen was cleared and not redrawn).
class TerminalModel {
 public:
  struct Shown {
    char32_t glyph = 0;
    int fg = -1, bg = -1;
  };

  KOLVARN_NOT_COVERED void Feed(std::string_view out) {
    size_t i = 0;
    while (i < out.size()) {
      const auto b = static_cast<unsigned char>(out[i]);
      if (b == 0x1B) {
        i = Sequence(out, i);
        continue;
      }
      if (b < 0x20 || b == 0x7F) Fail("a control byte reached the terminal");
      char32_t code = 0;
      size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (b >= 0x80 && b < 0xC2) Fail("invalid UTF-8 lead byte");
      if (i + len > out.size()) Fail("UTF-8 cut short");
      code = len == 1 ? b : b & (0x7F >> len);
      for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(out[i + k]);
        if ((c & 0xC0) != 0x80) Fail("invalid UTF-8 continuation");
        code = (code << 6) | (c & 0x3F);
      }
      if (code >= 0x80 && code <= 0x9F) Fail("a C1 control reached the terminal");
      Print(code);
      i += len;
    }
  }

  const Shown& At(int row, int col) const { return cells_[row][col]; }
  int Row() const { return row_; }
  int Col() const { return col_; }
  bool PendingWrap() const { return pending_wrap_; }

 private:
  KOLVARN_NOT_COVERED size_t Sequence(std::string_view out, size_t i) {
    if (i + 1 >= out.size() || out[i + 1] != '[') Fail("ESC not followed by [");
    size_t j = i + 2;
    while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
    if (j >= out.size()) Fail("escape sequence cut short");
    const std::string_view params = out.substr(i + 2, j - i - 2);
    int v[2] = {0, 0};
    int n = 0;
    for (char c : params) {
      if (c == ';') {
        if (++n > 1) Fail("too many parameters");
      } else {
        v[n] = v[n] * 10 + (c - '0');
      }
    }
    switch (out[j]) {
      case 'H':
        row_ = std::max(v[0], 1) - 1;
        col_ = std::max(v[1], 1) - 1;
        if (row_ >= TextScreen::kRows || col_ >= TextScreen::kCols) Fail("cursor moved off the screen");
        pending_wrap_ = false;
        break;
      case 'J':
        if (v[0] != 2) Fail("unexpected erase");
        for (auto& r : cells_) r.fill(Shown{});
        break;
      case 'm':
        if (params.empty() || v[0] == 0) {
          fg_ = bg_ = -1;
        } else if ((v[0] >= 30 && v[0] <= 37) || (v[0] >= 90 && v[0] <= 97)) {
          fg_ = v[0];
        } else if (v[0] >= 40 && v[0] <= 47) {
          bg_ = v[0];
        } else {
          Fail("unexpected attribute");
        }
        break;
      default:
        Fail("unexpected escape sequence");
    }
    return j + 1;
  }

  KOLVARN_NOT_COVERED void Print(char32_t glyph) {
    if (pending_wrap_) Fail("printed past the right edge");
    cells_[row_][col_] = Shown{glyph, fg_, bg_};
    if (col_ == TextScreen::kCols - 1) {
      pending_wrap_ = true;
    } else {
      ++col_;
    }
  }

  std::array<std::array<Shown, TextScreen::kCols>, TextScreen::kRows> cells_{};
  int row_ = 0, col_ = 0, fg_ = -1, bg_ = -1;
  bool pending_wrap_ = false;
};

void CheckModel(const TextScreen& s) {
  if (s.WindowLeft() < 1 || s.WindowRight() > TextScreen::kCols || s.WindowTop() < 1 ||
      s.WindowBottom() > TextScreen::kRows || s.CursorScreenX() < s.WindowLeft() ||
      s.CursorScreenX() > s.WindowRight() || s.CursorScreenY() < s.WindowTop() ||
      s.CursorScreenY() > s.WindowBottom())
    Fail("cursor or window off the screen");
}

KOLVARN_NOT_COVERED void CheckShown(const TextScreen& s, const TerminalModel& t, CodePage page) {
  for (int r = 0; r < TextScreen::kRows; ++r) {
    for (int c = 0; c < TextScreen::kCols; ++c) {
      const TextScreen::Cell& cell = s.At(c + 1, r + 1);
      const TerminalModel::Shown& shown = t.At(r, c);
      const int fg = cell.fg < 8 ? 30 + kAnsiOf[cell.fg] : 90 + kAnsiOf[cell.fg & 7];
      const int bg = 40 + kAnsiOf[cell.bg & 7];
      if (shown.glyph != GlyphOf(page, cell.ch)) Fail("the terminal shows another character");
      if (shown.fg != fg || shown.bg != bg) Fail("the terminal shows other colours");
    }
  }
  if (t.PendingWrap() || t.Row() != s.CursorScreenY() - 1 || t.Col() != s.CursorScreenX() - 1)
    Fail("the terminal's cursor is not the model's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextScreen s;
  const CodePage page = size > 0 && (data[0] & 0x80) ? CodePage::k866 : CodePage::k437;
  // No file descriptor: the renderer keeps its output for the terminal model.
  static const TerminalCaps caps = TerminalCaps::Ansi16();
  TerminalRenderer renderer(caps, page, -1);
  TerminalModel terminal;
  bool small = false;
  int renders = 0;
  size_t i = 0;
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  while (i < size) {
    switch (next() % 10) {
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
      case 7: {
        const size_t n = static_cast<size_t>(next());
        for (size_t k = 0; k < n && i < size; ++k) s.WriteChar(static_cast<uint8_t>(next()));
        break;
      }
      case 8:  // a terminal resized below 80 x 25 and back again
        small = !small;
        renderer.SetSize(small ? 24 : 25, 80);
        [[fallthrough]];
      default:
        // Each check compares the whole screen: a few dozen per input keep it fast.
        if (++renders > 32) break;
        renderer.Render(s);
        if (!small) {
          terminal.Feed(renderer.LastOutput());
          CheckShown(s, terminal, page);
        }
    }
    CheckModel(s);
  }
  if (small) renderer.SetSize(25, 80);
  renderer.Render(s);
  terminal.Feed(renderer.LastOutput());
  CheckShown(s, terminal, page);
  for (int y = 1; y <= TextScreen::kRows; ++y)
    for (int x = 1; x <= TextScreen::kCols; ++x)
      if (s.At(x, y).fg > 15 || s.At(x, y).bg > 7) Fail("colour out of range");
  return 0;
}
