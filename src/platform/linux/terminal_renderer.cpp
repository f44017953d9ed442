/*
 * Turns changes in the cell model into terminal bytes, using escape strings that TerminalCaps
 * prepares once. Render compares cells with shown_, the record of what the terminal displays, and
 * collects the differences in out_, which Send then writes. MoveTo, SetColours and PutCell track
 * the terminal's cursor and colours as they append, so a position or colour already in force costs
 * no bytes; -1 marks one that is unknown and must be sent. Setting full_ makes the next Render
 * distrust all of that state and start from a cleared screen.
 */
#include "platform/linux/terminal_renderer.h"

#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cstdio>
#include <cstring>

namespace kolvarn::linux_platform {
namespace {

constexpr int kCols = TextScreen::kCols;
constexpr int kRows = TextScreen::kRows;

// PC colour number (low three bits) to the ANSI colour number.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Needs the terminal that setupterm made current. The result is a copy, so it outlives
// del_curterm, and an absent capability becomes an empty string that appends nothing.
std::string Cap(const char* name) {
  char* s = tigetstr(name);
  // terminfo's own marker for "not a string capability" is the address -1.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};  // NOLINT(performance-no-int-to-ptr)
  return StripPadding(s);
}

std::string Param(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return {};
  // tiparm returns a buffer that its next call reuses, so the text is copied at once.
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? StripPadding(s) : std::string();
}

}  // namespace

std::string StripPadding(std::string_view cap) {
  // "$<5>", "$<2.5*/>": a delay the real terminal needed after the sequence.
  // Terminal emulators do not, and written out literally it garbles the screen.
  std::string out;
  out.reserve(cap.size());
  for (size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      size_t j = i + 2;
      const auto in_delay = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '*' || c == '/'; };
      while (j < cap.size() && in_delay(cap[j])) ++j;
      // Demands at least one delay character and the closing bracket: "ab$<5>c" becomes "abc",
      // while "$<>" or an unfinished "$<5" is kept as text.
      if (j < cap.size() && cap[j] == '>' && j > i + 2) {
        i = j;
        continue;
      }
    }
    out += cap[i];
  }
  return out;
}

bool TerminalCaps::Load(const char* term, TerminalCaps& caps, std::string& error) {
  int err = 0;
  // Because err is passed, setupterm returns on failure; with a null pointer it would print a
  // message and exit the program.
  if (setupterm(term, -1, &err) != 0) {
    error = std::string("unknown terminal type \"") + (term ? term : (getenv("TERM") ? getenv("TERM") : "")) +
            "\" (no terminfo entry)";
    return false;
  }
  TerminalCaps c;
  const std::string cup = Cap("cup");
  if (cup.empty()) {
    del_curterm(cur_term);
    error = "the terminal cannot position its cursor";
    return false;
  }
  // All 25 x 80 = 2000 cursor moves are expanded now, in the order MoveTo indexes them: row 2,
  // column 5 is entry 165.
  c.cup.reserve(kRows * kCols);
  for (int r = 0; r < kRows; ++r) {
    for (int col = 0; col < kCols; ++col) c.cup.push_back(Param(cup, r, col));
  }
  c.clear = Cap("clear");
  c.enter_ca = Cap("smcup");
  c.exit_ca = Cap("rmcup");
  c.show_cursor = Cap("cnorm");
  c.reset_attributes = Cap("sgr0");
  c.bold = Cap("bold");
  const int colours = tigetnum("colors");
  std::string setaf = Cap("setaf"), setab = Cap("setab");
  const bool ansi = !setaf.empty();
  if (!ansi) {  // the older capabilities number colours in the PC order
    setaf = Cap("setf");
    setab = Cap("setb");
  }
  // PC and ANSI numbers swap red and blue: PC 1, blue, is ANSI 4. The older capabilities take the
  // PC number unchanged.
  auto number = [&](int pc) { return ansi ? kAnsiOf[pc & 7] : (pc & 7); };
  for (int pc = 0; pc < 16; ++pc) {
    if (setaf.empty()) break;
    const bool bright = pc >= 8;
    // With 16 colours PC 9, bright blue, becomes 4 + 8 = 12. With fewer, or when terminfo gives no
    // number, it becomes 4 with the bold flag set.
    if (bright && colours >= 16) {
      c.foreground[pc] = Param(setaf, number(pc) + 8);
    } else {
      c.foreground[pc] = Param(setaf, number(pc));
      c.foreground_bold[pc] = bright;
    }
  }
  for (int pc = 0; pc < 8 && !setab.empty(); ++pc) c.background[pc] = Param(setab, number(pc));
  // The corner cell is harmless when the terminal does not wrap by itself, or when it holds the
  // wrap back until the next character. The comparison with 0 matters because tigetflag gives -1
  // for a name it does not know as a flag.
  c.safe_last_cell = !tigetflag(const_cast<char*>("am")) || tigetflag(const_cast<char*>("xenl")) > 0;
  const char* name = term ? term : getenv("TERM");
  // Terminals of these families are asked to report modified keys distinctly.
  c.extended_keys = false;
  for (const char* family : {"xterm", "tmux", "screen", "foot", "wezterm", "alacritty"}) {
    if (name && std::strncmp(name, family, std::strlen(family)) == 0) c.extended_keys = true;
  }
  del_curterm(cur_term);
  // Assigned last, so a failed load leaves the caller's caps as they were.
  caps = std::move(c);
  return true;
}

TerminalCaps TerminalCaps::Ansi16() {
  TerminalCaps c;
  c.clear = "\x1b[H\x1b[2J";
  c.enter_ca = "\x1b[?1049h";
  c.exit_ca = "\x1b[?1049l";
  c.show_cursor = "\x1b[?25h";
  c.reset_attributes = "\x1b[m";
  c.bold = "\x1b[1m";
  for (int pc = 0; pc < 16; ++pc) {
    const int n = kAnsiOf[pc & 7];
    // PC 4 gives 31 and PC 12 gives 91. Bright colours have codes of their own here, so
    // foreground_bold stays false.
    c.foreground[pc] = "\x1b[" + std::to_string(pc >= 8 ? 90 + n : 30 + n) + "m";
  }
  for (int pc = 0; pc < 8; ++pc) c.background[pc] = "\x1b[" + std::to_string(40 + kAnsiOf[pc]) + "m";
  c.cup.reserve(kRows * kCols);
  for (int r = 0; r < kRows; ++r) {
    for (int col = 0; col < kCols; ++col) {
      // The sequence counts from 1, the table from 0.
      c.cup.push_back("\x1b[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H");
    }
  }
  return c;
}

TerminalRenderer::TerminalRenderer(TerminalCaps caps, CodePage page, int out_fd)
    : caps_(std::move(caps)), page_(page), fd_(out_fd) {}

void TerminalRenderer::SetSize(int rows, int cols) {
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  full_ = true;
}

// Keys reported unambiguously: xterm's modifyOtherKeys level 2 and the CSI-u
// protocol's "disambiguate" flag (kitty, foot, WezTerm), each ignored where
// unknown. Then the queries for both, and last the device attributes, which
// every terminal answers: the input reader knows from the answers before it
// whether Alt now comes only in the terminal's own reports.
constexpr const char* kReportKeys = "\x1b[>4;2m\x1b[>1u";
constexpr const char* kAskKeyReports = "\x1b[?u\x1b[?4m\x1b[c";
// Pops the CSI-u flags pushed at start and puts modifyOtherKeys back.
constexpr const char* kStopKeyReports = "\x1b[<u\x1b[>4m";

std::string TerminalRenderer::StartBytes() const {
  std::string s = caps_.enter_ca + caps_.show_cursor;
  if (caps_.extended_keys) s += std::string(kReportKeys) + kAskKeyReports;
  return s;
}

// The CSI-u flags belong to the alternate screen, so they are popped before leaving it, as
// StartBytes pushes them after entering it.
std::string TerminalRenderer::StopBytes() const {
  std::string s = caps_.reset_attributes;
  if (caps_.extended_keys) s += kStopKeyReports;
  return s + caps_.clear + caps_.exit_ca + caps_.show_cursor;
}

void TerminalRenderer::Bell() {
  out_ = "\a";
  Send();
}

void TerminalRenderer::Start() {
  out_ = StartBytes();
  full_ = true;
  Send();
}

void TerminalRenderer::Stop() {
  out_ = StopBytes();
  Send();
}

void TerminalRenderer::MoveTo(int row, int col) {
  if (row == cur_row_ && col == cur_col_) return;
  out_ += caps_.cup[row * kCols + col];
  cur_row_ = row;
  cur_col_ = col;
}

void TerminalRenderer::SetColours(uint8_t fg, uint8_t bg) {
  const bool bold = caps_.foreground_bold[fg & 15];
  // Bold is ended by a full attribute reset, which also loses both colours. They are marked
  // unknown so that the lines below send them again; this step must therefore come first.
  if (cur_bold_ && !bold) {
    out_ += caps_.reset_attributes;
    cur_bold_ = false;
    cur_fg_ = cur_bg_ = -1;
  }
  if (bold && !cur_bold_) {
    out_ += caps_.bold;
    cur_bold_ = true;
  }
  if (fg != cur_fg_) {
    out_ += caps_.foreground[fg & 15];
    cur_fg_ = fg;
  }
  if (bg != cur_bg_) {
    out_ += caps_.background[bg & 7];
    cur_bg_ = bg;
  }
}

void TerminalRenderer::UseLocaleCharacterSet() {
  locale_glyphs_.assign(256, std::string());
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = GlyphOf(page_, static_cast<uint8_t>(byte));
    std::string& out = locale_glyphs_[static_cast<size_t>(byte)];
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    // ASCII glyphs skip the conversion and, like those the locale cannot encode, take the
    // look-alike path. The fresh state for each byte keeps one failed conversion from affecting
    // the next.
    const size_t n = glyph >= 0x80 ? std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state) : size_t{0};
    if (n != static_cast<size_t>(-1) && n > 0) {
      out.assign(bytes, n);
    } else {
      out.assign(1, AsciiLookAlike(glyph));
    }
  }
  // Cells already on the screen went out in the other encoding, though the model sees no change in
  // them.
  full_ = true;
}

void TerminalRenderer::PutCell(const TextScreen::Cell& c) {
  SetColours(c.fg, c.bg);
  if (locale_glyphs_.empty()) {
    AppendGlyphUtf8(page_, c.ch, out_);
  } else {
    out_ += locale_glyphs_[c.ch];
  }
  if (++cur_col_ >= kCols) cur_row_ = cur_col_ = -1;  // pending wrap: position unknown
}

void TerminalRenderer::DrawSmallMessage() {
  out_ += caps_.reset_attributes;
  cur_bold_ = false;
  cur_fg_ = cur_bg_ = -1;
  out_ += caps_.clear;
  out_ += "Please enlarge this window to at least 80 x 25 (it is " + std::to_string(cols_) + " x " +
          std::to_string(rows_) + ").";
  cur_row_ = cur_col_ = -1;
  showing_message_ = true;
}

void TerminalRenderer::Render(TextScreen& screen) {
  out_.clear();
  if (TooSmall()) {
    // The message is drawn once and then again only when full_ is set, as it is by a size change,
    // since its text names the size.
    if (full_ || !showing_message_) DrawSmallMessage();
    full_ = false;
    // Dropping the dirty marks loses nothing: the window can become large enough only through
    // SetSize, which forces a full redraw.
    screen.ClearDirty();
    Send();
    return;
  }
  // The model's cursor counts from 1 and may lie outside the screen; clamping keeps the index into
  // the cup table valid, so column 81 ends up as 79.
  const int want_row = std::clamp(screen.CursorScreenY(), 1, kRows) - 1;
  const int want_col = std::clamp(screen.CursorScreenX(), 1, kCols) - 1;
  if (!full_ && !screen.AnyDirty() && want_row == cur_row_ && want_col == cur_col_) return;
  if (full_) {
    out_ += caps_.reset_attributes;
    out_ += caps_.clear;
    cur_bold_ = false;
    cur_fg_ = cur_bg_ = -1;
    cur_row_ = cur_col_ = -1;
    for (auto& row : shown_) row.fill(TextScreen::Cell{' ', 0xFF, 0xFF});  // unknown: redraw all
    showing_message_ = false;
  }
  for (int r = 0; r < kRows; ++r) {
    if (!full_ && !screen.RowDirty(r + 1)) continue;
    for (int col = 0; col < kCols; ++col) {
      const TextScreen::Cell& cell = screen.At(col + 1, r + 1);
      if (cell == shown_[r][col]) continue;
      // shown_ is not updated for the skipped corner, so it does not claim a cell that was never
      // sent.
      if (r == kRows - 1 && col == kCols - 1 && !caps_.safe_last_cell) continue;
      // A short hop along the row is cheaper as the cells themselves than as
      // a cursor move, when they are already in the current colours.
      if (cur_row_ == r && col > cur_col_ && col - cur_col_ <= 4) {
        // With the cursor at column 10 and the change at 13, cells 10 to 12 are sent again if
        // their colours match. That leaves the cursor at 13, and MoveTo below adds nothing.
        bool same = true;
        for (int k = cur_col_; k < col && same; ++k) {
          const TextScreen::Cell& between = shown_[r][k];
          same = between.fg == cur_fg_ && between.bg == cur_bg_;
        }
        if (same) {
          for (int k = cur_col_; k < col; ++k) PutCell(shown_[r][k]);
        }
      }
      MoveTo(r, col);
      PutCell(cell);
      shown_[r][col] = cell;
    }
  }
  // Comes after the cells because drawing them moves the cursor. It also leaves the tracked
  // position equal to the wanted one, which the early return relies on next time.
  MoveTo(want_row, want_col);
  full_ = false;
  screen.ClearDirty();
  Send();
}

void TerminalRenderer::Send() {
  if (out_.empty()) return;
  // Counted before the descriptor is looked at, so the figure grows even with a negative fd or
  // after a failure.
  bytes_written_ += out_.size();
  if (fd_ < 0 || failed_) return;
  const char* p = out_.data();
  size_t left = out_.size();
  while (left > 0) {
    const ssize_t n = write(fd_, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // A full terminal buffer is waited on for up to 100 ms, and then the write is tried again
      // whatever poll said, so a slow terminal delays the program instead of losing part of a
      // sequence.
      pollfd pfd{fd_, POLLOUT, 0};
      poll(&pfd, 1, 100);
    } else {
      failed_ = true;  // the terminal is gone; the program ends at its next key wait
      return;
    }
  }
}

}  // namespace kolvarn::linux_platform
