/*
 * Checks the renderer by the bytes it produces: tests draw on a TextScreen, call Render, and then
 * compare LastOutput as text or feed it to a small terminal emulator whose cells must match the
 * screen. A render sends only what differs from the one before, so tests often render once first
 * and look at the second output. The emulator keeps its cells, cursor and colours between feeds,
 * so successive outputs must reach it in order. Further tests cover the start and stop bytes,
 * loading terminal descriptions by type, and removing padding from them.
 */
#include "platform/linux/terminal_renderer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

namespace kolvarn::linux_platform {
namespace {

// A small terminal that understands what the ANSI capabilities send (cursor
// address, colours, bold, reset, clear) and UTF-8 text with auto-wrap, so a
// test can compare what the operator would see with the cell model.
class VirtualTerminal {
 public:
  // Colours are ANSI numbers, with 8 to 15 for the bright foregrounds. The defaults are the state
  // after a reset.
  struct Cell {
    char32_t glyph = U' ';
    int fg = 7, bg = 0;
    bool bold = false;
  };

  explicit VirtualTerminal(int rows = 25, int cols = 80) : rows_(rows), cols_(cols), cells_(rows * cols) {}

  // Each call must hold whole escapes and characters, since nothing of a half-read one is kept for
  // the next call.
  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = Escape(bytes, i);
      } else if (b < 0x20 || b == 0x7f) {
        // Carriage return and line feed fail here as well, so the renderer has to move the cursor
        // with escapes.
        ADD_FAILURE() << "raw control byte " << int{b} << " reached the terminal";
        ++i;
      } else {
        char32_t c = b;
        size_t len = 1;
        // The first byte gives the length, tested from the longest down because 0xF0 also passes
        // the lower limits. Each further byte adds six bits: E2 86 90 gives 2, then 0x86, then
        // 0x2190, the left arrow.
        if (b >= 0xF0) c = b & 0x07, len = 4;
        else if (b >= 0xE0) c = b & 0x0F, len = 3;
        else if (b >= 0xC0) c = b & 0x1F, len = 2;
        for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        Put(c);
        i += len;
      }
    }
  }
  const Cell& At(int row, int col) const { return cells_[row * cols_ + col]; }
  int row() const { return row_; }
  int col() const { return col_; }

 private:
  void Put(char32_t c) {
    // The wrap happens only when another glyph follows one in the last column. Filling the
    // bottom-right cell is therefore no scroll in itself; writing one more glyph after it is.
    if (pending_wrap_) {
      col_ = 0;
      if (++row_ >= rows_) {
        ADD_FAILURE() << "output scrolled the screen";
        row_ = rows_ - 1;
      }
      pending_wrap_ = false;
    }
    cells_[row_ * cols_ + col_] = Cell{c, fg_, bg_, bold_};
    if (col_ == cols_ - 1) {
      pending_wrap_ = true;
    } else {
      ++col_;
    }
  }
  // Handles one escape starting at i and returns the index just after it. Sequences it doesn't
  // model are skipped without effect.
  size_t Escape(const std::string& s, size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      ADD_FAILURE() << "unexpected escape";
      return i + 1;
    }
    size_t j = i + 2;
    std::string params;
    while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '?' || s[j] == '>')) {
      params += s[j++];
    }
    const char final = j < s.size() ? s[j] : '\0';  // an escape cut off at the end has none
    std::vector<int> p;
    int v = 0;
    bool any = false;
    // The added semicolon closes the last number, so "5;10" gives 5 and 10, and an empty list
    // gives a single 0, which makes a bare ESC[m a reset.
    for (char c : params + ";") {
      if (c == ';') {
        p.push_back(any ? v : 0);
        v = 0;
        any = false;
      } else if (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        any = true;
      }
    }
    if (final == 'H') {
      // Addresses count from 1 and a missing or zero part means 1, so 5;10 becomes row 4, column 9
      // here.
      row_ = (p.size() > 0 && p[0] ? p[0] : 1) - 1;
      col_ = (p.size() > 1 && p[1] ? p[1] : 1) - 1;
      pending_wrap_ = false;
    } else if (final == 'J') {
      // Cleared cells take the current background, so a clear sent with the wrong colour set shows
      // up in the comparison.
      for (Cell& c : cells_) c = Cell{U' ', fg_, bg_, false};
    } else if (final == 'm' && params.find('>') == std::string::npos) {
      for (int n : p) {
        if (n == 0) fg_ = 7, bg_ = 0, bold_ = false;
        else if (n == 1) bold_ = true;
        else if (n >= 30 && n <= 37) fg_ = n - 30;
        else if (n >= 90 && n <= 97) fg_ = n - 90 + 8;
        else if (n >= 40 && n <= 47) bg_ = n - 40;
      }
    }
    return j + 1;
  }

  int rows_, cols_;
  std::vector<Cell> cells_;
  int row_ = 0, col_ = 0;
  bool pending_wrap_ = false;
  int fg_ = 7, bg_ = 0;
  bool bold_ = false;
};

// The screen model and ANSI swap red with blue and brown with cyan: model colour 4 is ANSI 1, and
// 14 is 6 plus the bright bit, which gives 3 + 8 = 11.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The ASSERTs leave only this function, so a caller that must stop as well wraps the call in
// ASSERT_NO_FATAL_FAILURE. The model counts from 1 and the emulator from 0.
void ExpectSame(const VirtualTerminal& vt, const TextScreen& s, CodePage page) {
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      const auto& c = s.At(x, y);
      const auto& v = vt.At(y - 1, x - 1);
      ASSERT_EQ(v.glyph, GlyphOf(page, c.ch)) << x << "," << y;
      ASSERT_EQ(v.fg, kAnsiOf[c.fg & 7] + (c.fg & 8)) << x << "," << y;
      ASSERT_EQ(v.bg, kAnsiOf[c.bg]) << x << "," << y;
    }
  }
  EXPECT_EQ(vt.row(), s.CursorScreenY() - 1);
  EXPECT_EQ(vt.col(), s.CursorScreenX() - 1);
}

// Random drawing in windows, colours and every byte value: after each render
// the terminal shows exactly the model, whatever the renderer chose to skip.
TEST(TerminalRenderer, TerminalShowsTheModelAfterEveryRender) {
  TextScreen s;
  TerminalRenderer r(TerminalCaps::Ansi16(), CodePage::k437, -1);
  VirtualTerminal vt;
  // A fixed seed repeats the same drawing on every run, so the round named in a failure can be
  // reached again.
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    const int changes = pick(0, 6);
    for (int k = 0; k < changes; ++k) {
      const int x1 = pick(1, 80), y1 = pick(1, 25);
      s.Window(x1, y1, pick(x1, 80), pick(y1, 25));
      s.TextColor(pick(0, 15));
      s.TextBackground(pick(0, 7));
      switch (pick(0, 3)) {
        case 0: s.ClrScr(); break;
        case 1: s.ClrEol(); break;
        default: {
          std::string text;
          for (int n = pick(1, 30); n > 0; --n) text += static_cast<char>(pick(0, 255));
          s.Write(text);
        }
      }
    }
    // The full window is restored so that the cursor can be put on any cell of the screen, not
    // just inside the last random window.
    s.Window(1, 1, 80, 25);
    s.GotoXY(pick(1, 80), pick(1, 25));
    r.Render(s);
    vt.Feed(r.LastOutput());
    ASSERT_NO_FATAL_FAILURE(ExpectSame(vt, s, CodePage::k437)) << "round " << round;
    EXPECT_FALSE(s.AnyDirty());
  }
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
  TextScreen s;
  TerminalRenderer r(TerminalCaps::Ansi16(), CodePage::k437, -1);
  r.Render(s);
  const uint64_t full = r.BytesWritten();
  // The first render has to paint all 80 x 25 = 2000 cells, at a byte or more each.
  EXPECT_GT(full, 2000u);

  r.Render(s);
  EXPECT_EQ(r.BytesWritten(), full) << "nothing changed, nothing sent";

  s.GotoXY(10, 5);
  s.WriteChar('A');
  r.Render(s);
  EXPECT_EQ(r.LastOutput(), "\x1b[5;10HA") << "one cell: its address and glyph; the cursor is already right";

  s.GotoXY(3, 3);
  r.Render(s);
  EXPECT_EQ(r.LastOutput(), "\x1b[3;3H") << "a cursor move alone";

  // Writing the same content again changes no cell.
  s.GotoXY(10, 5);
  s.WriteChar('A');
  // Returns the cursor to where the last render left it; anywhere else, a cursor address would be
  // sent.
  s.GotoXY(3, 3);
  r.Render(s);
  EXPECT_EQ(r.LastOutput(), "");
}

// Bytes from a file drawn on the screen can carry terminal commands; they must
// arrive as glyphs.
TEST(TerminalRenderer, ControlBytesInCellsBecomeGlyphs) {
  TextScreen s;
  TerminalRenderer r(TerminalCaps::Ansi16(), CodePage::k437, -1);
  r.Render(s);
  s.GotoXY(1, 2);
  // The literal is split because 1 is a hex digit and would otherwise be read as part of the \x9b
  // escape.
  s.Write("\x1b[2J\x07\x9b" "1m\r\n");
  s.GotoXY(1, 1);
  r.Render(s);
  const std::string& out = r.LastOutput();
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
  EXPECT_EQ(out.find('\r'), std::string::npos);
  EXPECT_NE(out.find("\xe2\x86\x90[2J\xe2\x80\xa2\xc2\xa2" "1m\xe2\x99\xaa\xe2\x97\x99"), std::string::npos);  // ←[2J•¢1m♪◙
}

// LANG=C: the box lines, blocks and arrows must not go out as UTF-8 bytes the
// terminal shows as garbage, but as ASCII that looks like them.
TEST(TerminalRenderer, ALocaleWithoutUtf8GetsAsciiLookAlikes) {
  // Copied into a string, because the next setlocale call may overwrite the text the pointer
  // refers to.
  const std::string was = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  TextScreen s;
  TerminalRenderer r(TerminalCaps::Ansi16(), CodePage::k437, -1);
  r.UseLocaleCharacterSet();
  s.GotoXY(1, 1);
  s.Write("\xC9\xCD\xCD\xBB\xC4\xB3\xDB\xB0\x18\x19\x1A\x1B Ab1 \x82");  // ╔══╗─│█░↑↓→← Ab1 é
  r.Render(s);
  (void)std::setlocale(LC_CTYPE, was.c_str());
  const std::string& out = r.LastOutput();
  for (const char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "a byte the locale cannot show";
  // Each cell becomes exactly one ASCII character, which keeps the columns aligned. The full block
  // and the shade both turn into #, and the accented letter, which has no look-alike, into a
  // question mark.
  EXPECT_NE(out.find("+==+-|##^v>< Ab1 ?"), std::string::npos) << out;
}

TEST(TerminalRenderer, BrightColoursBecomeBoldOnEightColourTerminals) {
  TerminalCaps caps = TerminalCaps::Ansi16();
  // Makes the bright colours reuse the string of the colour eight below plus bold: 14 sends the
  // string of 6 with the bold flag.
  for (int pc = 8; pc < 16; ++pc) {
    caps.foreground[pc] = caps.foreground[pc - 8];
    caps.foreground_bold[pc] = true;
  }
  TextScreen s;
  TerminalRenderer r(caps, CodePage::k437, -1);
  r.Render(s);
  s.GotoXY(1, 1);
  s.TextColor(14);  // yellow: brown + bold
  s.WriteChar('Y');
  s.TextColor(6);
  s.WriteChar('b');
  r.Render(s);
  // Bold is ended by a reset, which also drops both colours, so foreground and background are sent
  // again before the b.
  EXPECT_EQ(r.LastOutput(), "\x1b[1m\x1b[33mY\x1b[m\x1b[33m\x1b[40mb");
}

TEST(TerminalRenderer, TooSmallShowsTheMessageAndResizeRedrawsAll) {
  TextScreen s;
  TerminalRenderer r(TerminalCaps::Ansi16(), CodePage::k437, -1);
  s.Write("HELLO");
  // Rows come first here, while the message gives columns first. 24 rows is one too few.
  r.SetSize(24, 80);
  EXPECT_TRUE(r.TooSmall());
  r.Render(s);
  EXPECT_NE(r.LastOutput().find("80 x 25"), std::string::npos);
  EXPECT_NE(r.LastOutput().find("80 x 24"), std::string::npos);
  EXPECT_EQ(r.LastOutput().find("HELLO"), std::string::npos);
  s.Write("!");
  r.Render(s);
  EXPECT_EQ(r.LastOutput(), "") << "the message is drawn once, not on every change";

  r.SetSize(30, 100);  // larger than needed is fine
  EXPECT_FALSE(r.TooSmall());
  r.Render(s);
  VirtualTerminal vt;
  // This emulator is blank and sees only this output, so a match means the redraw relies on
  // nothing sent before. It is 80 x 25, so the picture must also stay in the top left of the
  // larger terminal.
  vt.Feed(r.LastOutput());
  ExpectSame(vt, s, CodePage::k437);
}

TEST(TerminalRenderer, LastCellIsLeftAloneWhereWritingItWouldScroll) {
  TerminalCaps caps = TerminalCaps::Ansi16();
  caps.safe_last_cell = false;
  TextScreen s;
  TerminalRenderer r(caps, CodePage::k437, -1);
  VirtualTerminal vt;
  r.Render(s);
  vt.Feed(r.LastOutput());
  s.TextBackground(4);
  s.ClrScr();
  r.Render(s);
  vt.Feed(r.LastOutput());
  // Model colour 4 is ANSI 1. The neighbour shows the new background, while the last cell keeps
  // the black from the first render.
  EXPECT_EQ(vt.At(24, 78).bg, 1);
  EXPECT_EQ(vt.At(24, 79).bg, 0) << "the bottom-right cell was written";
}

TEST(TerminalRenderer, StopBytesLeaveTheAlternateScreen) {
  TerminalRenderer r(TerminalCaps::Ansi16(), CodePage::k437, -1);
  EXPECT_NE(r.StartBytes().find("\x1b[?1049h"), std::string::npos);
  const std::string stop = r.StopBytes();
  EXPECT_NE(stop.find("\x1b[?1049l"), std::string::npos);
  // The cursor must be made visible again too, or the shell would be left without one.
  EXPECT_NE(stop.find("\x1b[?25h"), std::string::npos);
}

TEST(TerminalCaps, TerminfoEntriesLoad) {
  // These types need terminfo entries on the machine that runs the tests; a failed load ends the
  // test.
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "linux", "xterm"}) {
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(TerminalCaps::Load(term, caps, error)) << term << ": " << error;
    // One ready-made cursor address for each cell of the 25 by 80 screen.
    EXPECT_EQ(caps.cup.size(), 25u * 80u);
    EXPECT_FALSE(caps.foreground[1].empty()) << term;
    EXPECT_FALSE(caps.background[7].empty()) << term;
  }
  TerminalCaps eight;
  std::string error;
  ASSERT_TRUE(TerminalCaps::Load("xterm", eight, error));
  EXPECT_TRUE(eight.foreground_bold[14]) << "xterm's terminfo has 8 colours";
  EXPECT_TRUE(eight.extended_keys);
  TerminalCaps none;
  EXPECT_FALSE(TerminalCaps::Load("no-such-terminal-type", none, error));
}

TEST(TerminalCaps, PaddingNeverReachesTheScreen) {
  EXPECT_EQ(StripPadding("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
  // A delay may have a decimal part and end in * or /, and the text after it must survive.
  EXPECT_EQ(StripPadding("\x1b[1m$<2.5*/>x"), "\x1b[1mx");
  EXPECT_EQ(StripPadding("$<>$5<$<x>"), "$<>$5<$<x>") << "not padding: kept";
  // These entries pad clear, cup and the attributes; a renderer that sent them
  // as they stand drew "$<5>" after every cursor move.
  for (const char* term : {"vt100", "vt102", "vt52"}) {
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(TerminalCaps::Load(term, caps, error)) << term << ": " << error;
    TerminalRenderer r(std::move(caps), CodePage::k437, -1);
    TextScreen s;
    // Colours and a second cursor position make the output use more of the entry's strings than
    // plain text alone would.
    s.TextColor(14);
    s.TextBackground(1);
    s.Write("DL1ABC");
    s.GotoXY(40, 12);
    s.Write("599 001");
    r.Start();
    // Checked before Render, which replaces LastOutput with its own bytes.
    EXPECT_EQ(r.LastOutput().find("$<"), std::string::npos) << term << " start";
    r.Render(s);
    EXPECT_EQ(r.LastOutput().find("$<"), std::string::npos) << term << ": " << r.LastOutput();
    EXPECT_EQ(r.StopBytes().find("$<"), std::string::npos) << term << " stop";
  }
}

}  // namespace
}  // namespace kolvarn::linux_platform
