// Mirrors the 80 x 25 cell model onto a terminal described by terminfo. Only
// cells that differ from what the terminal already shows are sent; each byte
// goes out as its code-page glyph in UTF-8, so no cell can ever reach the
// terminal as a control sequence. Output goes to any file descriptor (a tty,
// a pty in tests and benchmarks, a pipe or a memory file), and the renderer
// counts what it sent.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/text_screen.h"

namespace kolvarn::linux_platform {

// A terminfo string without its padding ("$<5>"), which only tputs knows to
// turn into a delay; sent as it stands it shows on the screen.
std::string StripPadding(std::string_view cap);

// The terminfo strings the renderer uses, already prepared.
struct TerminalCaps {
  std::string clear;        // clear the whole screen, cursor home
  std::string enter_ca;     // alternate screen on
  std::string exit_ca;      // alternate screen off
  std::string show_cursor;
  std::string reset_attributes;
  std::string bold;
  std::array<std::string, 16> foreground;  // PC colour 0..15
  std::array<std::string, 8> background;   // PC colour 0..7
  std::array<bool, 16> foreground_bold{};  // bright colour shown as bold
  std::vector<std::string> cup;  // cursor_address for row * 80 + column (0-based)
  bool safe_last_cell = true;  // writing the bottom-right cell does not scroll
  bool extended_keys = false;  // ask the terminal to report modified keys (modifyOtherKeys, CSI-u)

  // Reads terminfo for `term` (nullptr: $TERM). False with a reason on failure.
  static bool Load(const char* term, TerminalCaps& caps, std::string& error);
  // Plain ANSI/xterm strings with 16 colours, for tests and as a fallback.
  static TerminalCaps Ansi16();
};

class TerminalRenderer {
 public:
  TerminalRenderer(TerminalCaps caps, CodePage page, int out_fd);

  // Draws in the character set of the locale (LC_CTYPE) instead of UTF-8: a
  // glyph the set lacks goes out as its ASCII look-alike.
  void UseLocaleCharacterSet();

  // The terminal's size; a change means the next Render redraws everything.
  void SetSize(int rows, int cols);
  bool TooSmall() const { return rows_ < TextScreen::kRows || cols_ < TextScreen::kCols; }

  // Bytes that set the terminal up (alternate screen, modes) and put it back.
  std::string StartBytes() const;
  std::string StopBytes() const;
  void Start();  // writes StartBytes and forces a full redraw
  void Stop();   // writes StopBytes
  void Bell();   // the terminal's beep, between two renders

  // Pushes what changed since the last call (everything after a resize or
  // Invalidate), places the cursor at the model's cursor and writes the bytes
  // out. Does nothing, and writes nothing, when nothing changed. Marks the
  // model clean.
  void Render(TextScreen& screen);
  void Invalidate() { full_ = true; }

  uint64_t BytesWritten() const { return bytes_written_; }
  const std::string& LastOutput() const { return out_; }
  bool OutputFailed() const { return failed_; }

 private:
  void MoveTo(int row, int col);  // 0-based
  void SetColours(uint8_t fg, uint8_t bg);
  void PutCell(const TextScreen::Cell& c);
  void DrawSmallMessage();
  void Send();

  TerminalCaps caps_;
  CodePage page_;
  // Each byte's glyph in the locale's character set; empty when it is UTF-8.
  std::vector<std::string> locale_glyphs_;
  int fd_;
  int rows_ = TextScreen::kRows, cols_ = TextScreen::kCols;
  bool full_ = true;
  bool showing_message_ = false;
  std::array<std::array<TextScreen::Cell, TextScreen::kCols>, TextScreen::kRows> shown_{};
  int cur_row_ = -1, cur_col_ = -1;  // terminal cursor, -1 unknown
  int cur_fg_ = -1, cur_bg_ = -1;    // terminal colours, -1 unknown
  bool cur_bold_ = false;
  int last_cursor_row_ = -1, last_cursor_col_ = -1;  // model cursor last placed
  std::string out_;
  uint64_t bytes_written_ = 0;
  bool failed_ = false;
};

}  // namespace kolvarn::linux_platform
