/*
 * Writes the hour, minute and second onto the entry row from the clock's texts, each in a window
 * of its own.
 */
#include "display/clock_line.h"

#include <string>

#include "display/entry_fields.h"
#include "screen/screen_kit.h"

namespace kolvarn {

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

void WriteTimeText(const Program& p, int left, int width, const std::string& text) {
  TextScreen& s = p.screen;
  SetWindow(s, Cells(left, kEntryRow, width));
  NormalColours(s);
  // Cut and then padded to exactly two characters: "7" is written as "7 ", so the blank covers the
  // second digit of what stood there.
  std::string shown = text.substr(0, kTimeFieldMax);
  shown.resize(kTimeFieldMax, ' ');
  s.Write(shown);
}

void DrawHour(const Program& p) { WriteTimeText(p, kHourLeft, kHourWidth, p.clock.HourText); }
void DrawMinute(const Program& p) { WriteTimeText(p, kMinuteLeft, kMinuteWidth, p.clock.MinuteText); }
void DrawSecond(const Program& p) { WriteTimeText(p, kSecondLeft, kSecondWidth, p.clock.SecondText); }

void DrawClockLine(const Program& p) {
  DrawHour(p);
  DrawMinute(p);
  if (p.setup.LoggingMode == kOperating) DrawSecond(p);
}

}  // namespace kolvarn
