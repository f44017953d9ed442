/*
 * Draws boxes and the function-key bar, saves and restores screen cells, fits text into rows and
 * sounds tones. The drawing works through the screen's current window and colours and does not put
 * them back, so a caller sets its own before writing on. The tones hold up the program until they
 * end.
 */
#include "screen/screen_kit.h"

#include <algorithm>
#include <string>

#include "platform/keys.h"

namespace kolvarn {

void ClearWindow(TextScreen& s, int x1, int y1, int x2, int y2, int background, int foreground) {
  s.Window(x1, y1, x2, y2);
  // The colours come before ClrScr, which fills the window with the current background.
  s.TextColor(foreground);
  s.TextBackground(background);
  s.ClrScr();
}

void ClearScreen(TextScreen& s) { ClearWindow(s, area::kScreen, role::kScreenBackground, role::kScreenText); }

void DrawFrame(TextScreen& s, int x1, int y1, int x2, int y2, int colour) {
  s.TextColor(colour);
  s.GotoXY(x1, y1);
  s.WriteChar(201);
  for (int x = x1 + 1; x < x2; ++x) s.WriteChar(205);
  s.WriteChar(184);
  for (int y = y1 + 1; y < y2; ++y) {
    s.GotoXY(x1, y);
    s.WriteChar(186);
    s.GotoXY(x2, y);
    s.WriteChar(179);
  }
  s.GotoXY(x1, y2);
  s.WriteChar(211);
  for (int x = x1 + 1; x < x2; ++x) s.WriteChar(196);
  s.WriteChar(217);
}

// Draws three rows, inner_width + 2 columns wide, from the current window's top-left cell, so the
// window must be set first. No NewLine follows the last row, as it would scroll a three-row
// window.
void DrawKeyBox(TextScreen& s, int inner_width) {
  GotoXY(s, kWindowHome);
  s.WriteChar(213);
  for (int i = 0; i < inner_width; ++i) s.WriteChar(205);
  s.WriteChar(184);
  s.NewLine();
  s.WriteChar(179);
  for (int i = 0; i < inner_width; ++i) s.WriteChar(' ');
  s.WriteChar(179);
  s.NewLine();
  s.WriteChar(192);
  for (int i = 0; i < inner_width; ++i) s.WriteChar(196);
  s.WriteChar(217);
}

void DrawFunctionKeyBar(TextScreen& s, bool show) {
  ClearWindow(s, area::kFunctionKeyRows, role::kStatusBackground, role::kFunctionKeys);
  if (!show) return;
  // Table order matters where boxes overlap: F1 covers columns 9 to 14, then F2 draws its left
  // edge over column 14.
  for (const auto& key : kFunctionKeyLabels) {
    SetWindow(s, area::FunctionKeyBox(key.x));
    DrawKeyBox(s, area::kFunctionKeyInner);
    GotoXY(s, area::kKeyName);
    s.Write(key.name);
    GotoXY(s, area::kKeyLabel);
    s.Write(key.label);
  }
  SetWindow(s, area::kIndicatorBox);
  DrawKeyBox(s, area::kIndicatorInner);
}

SavedCells::SavedCells(const TextScreen& s, Rect r) : rect_(r) {
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) cells_.push_back(s.At(x, y));
  }
}

void SavedCells::Restore(TextScreen& s) const {
  // Walks the cells row by row, in the order the constructor stored them.
  size_t i = 0;
  for (int y = rect_.y1; y <= rect_.y2; ++y) {
    for (int x = rect_.x1; x <= rect_.x2; ++x) s.Put(x, y, cells_[i++]);
  }
}

std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  // A width of 0 gives no lines; the inner loop would otherwise never use up a word.
  while (pos < text.size() && width > 0) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    pos = end;
    while (!word.empty()) {
      // The extra 1 is the joining blank; min keeps the unsigned subtraction from wrapping when
      // the line is already full.
      const size_t room = line.empty() ? width : width - std::min(width, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        break;
      }
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
        continue;
      }
      // With width 5, "ab cdefghi" becomes "ab", "cdefg" and "hi": the rest of a long word starts
      // the next line.
      lines.emplace_back(word.substr(0, width));  // longer than a whole line
      word.remove_prefix(width);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> FitWords(std::string_view text, size_t width, size_t rows) {
  std::vector<std::string> lines = WrapWords(text, width);
  if (lines.size() <= rows) return lines;
  lines.resize(rows);
  if (rows == 0 || width < kCutMark.size()) return lines;
  std::string& last = lines.back();
  const size_t room = width - kCutMark.size();
  if (last.size() > room) {
    // A blank at index room itself counts, so with room 5 "abcde fg" keeps "abcde". Without a
    // blank the word is cut at room.
    const size_t blank = last.rfind(' ', room);
    last.resize(blank == std::string::npos ? room : blank);
  }
  last += kCutMark;
  return lines;
}

void Beep(Platform& p, unsigned hz, unsigned ms) {
  p.speaker.ToneOn(hz);
  p.timer.WaitMs(ms);
  p.speaker.ToneOff();
}

void DropTypeAhead(Keyboard& keyboard) {
  while (keyboard.KeyPressed()) (void)keyboard.ReadKey();
}

void ErrorTone(Platform& p, bool wait_for_exit) {
  if (wait_for_exit) DropTypeAhead(p.keyboard);  // the notice is drawn: from now on keys answer it
  for (char d : std::string_view("113311")) {
    p.speaker.ToneOn(540);
    // Each digit is a length in units of 30 ms: 1 sounds for 30 ms, 3 for 90 ms.
    p.timer.WaitMs(static_cast<unsigned>(d - '0') * 30);
    p.speaker.ToneOff();
    p.timer.WaitMs(30);
  }
  if (!wait_for_exit) return;
  // Alt+X ends the program; any other key returns to the caller.
  if (p.keyboard.NextKey() == Ext(key::kAltX)) {
    ClearScreen(p.screen);
    ExitProgram(0);
  }
}

}  // namespace kolvarn
