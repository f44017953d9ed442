#include "core/date_time_entry.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "actions/band_mode.h"
#include "actions/right_panel.h"
#include "core/dispatch.h"
#include "core/entry_line.h"
#include "core/quit.h"
#include "display/clock_line.h"
#include "display/entry_fields.h"
#include "display/help_panel.h"
#include "display/operating_screen.h"
#include "editing/log_editor.h"
#include "logfile/date_time_text.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/line_editor.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

Key ReadUpperKey(Program& p) { return UpperKey(p.platform.keyboard.NextKey()); }

// The hour and the minute: two digits each.
constexpr LineField kTimeField{kTimeFieldMax};

// text with ch inserted before the 1-based cursor (at the end when beyond it).
std::string WithInserted(const std::string& text, size_t cursor, char ch) {
  const size_t at = std::min(cursor - 1, text.size());
  std::string out;
  out.reserve(text.size() + 1);
  out.append(text, 0, at);
  out.push_back(ch);
  out.append(text, at, std::string::npos);
  return out;
}

// A one-digit day gets its leading zero: "MAR.7.20011" -> "MAR.07.2001".
std::string WithLeadingZeroDay(std::string work) {
  const size_t dot = work.find('.');
  if (dot != std::string::npos && dot + 2 < work.size() && work[dot + 1] != '0' &&
      work[dot + 2] == '.') {
    const size_t length = work.size();
    work = WithInserted(work, dot + 2, '0');
    work.resize(length);
  }
  return work;
}

// The minute as typed so far may become a valid minute 00..59.
bool IsMinutePrefix(const std::string& m) {
  if (m.size() == 1) return IsDigit(m[0]);  // a lone digit is a minute: "7" -> "07"
  return IsTwoDigitsUpTo(m, 59);
}

// The hour as typed so far may become a valid hour 00..23.
bool IsHourPrefix(const std::string& h) {
  if (h.empty() || h.size() > kTimeFieldMax || h[0] < '0' || h[0] > '2') return false;
  return h.size() == 1 || h <= "23";
}

// A minute that goes back within the same hour means the hour has passed.
void ApplyHourRule(Program& p) {
  ClockState& c = p.clock;
  if (!(c.MinuteText < p.op.LastMinuteText) || c.HourText != p.op.LastHourText) return;
  if (c.HourText.size() != 2 || !IsDigit(static_cast<uint8_t>(c.HourText[0])) ||
      !IsDigit(static_cast<uint8_t>(c.HourText[1]))) {
    return;
  }
  const int hour = (c.HourText[0] - '0') * 10 + (c.HourText[1] - '0');
  c.HourText = TwoDigits((hour + 1) % 24);
  DrawHour(p);
  ErrorTone(p.platform, false);
}

// Extended keys, the same in both sub-fields.
void TimeEntryExtendedKey(Program& p, TimeEntry& t, std::string& text, bool hour_field,
                          Key k) {
  switch (k) {
    case Ext(key::kAltE):
      if (p.contest.QsoSummaryList.empty()) break;
      LogEditor(p);
      if (hour_field) {
        p.op.LoopState = kClear;
      } else {
        ClearWindow(p.screen, area::kMinuteDigits, role::kEntryBackground, role::kEntryText);
        DrawMinute(p);
      }
      break;
    case Ext(key::kAltH):
      ToggleHelpPanel(p);
      break;
    case Ext(key::kAltX):
      ConfirmQuit(p);
      break;
    case Ext(key::kAltV):
    case Ext(key::kAltF1):
      StepBand(p, kBandDown);
      break;
    case Ext(key::kAltB):
    case Ext(key::kAltF2):
      StepBand(p, kBandUp);
      break;
    case Ext(key::kAltM):
    case Ext(key::kCtrlF1):
    case Ext(key::kCtrlF2):
      SwitchMode(p);
      break;
    case Ext(key::kPgUp):
      if (p.help.HelpVisible) HelpPageUp(p.screen, p.help);
      break;
    case Ext(key::kPgDn):
      if (p.help.HelpVisible) HelpPageDown(p.screen, p.help);
      break;
    case Ext(key::kLeft):
    case Ext(key::kRight):
    case Ext(key::kDel):
      EditCursorKey(kTimeField, text, t.cursor, k);
      break;
    default:
      break;
  }
}

// A band or mode key ends the time entry with what was typed so far. The QSO
// line needs two digits each, or its columns shift and the replay cannot read
// it back, so what is missing is completed as Tab would complete it.
void CompleteCutShortTime(Program& p) {
  ClockState& c = p.clock;
  if (c.HourText.empty()) c.HourText = p.op.LastHourText;
  if (c.MinuteText.empty()) c.MinuteText = p.op.LastMinuteText;
  for (std::string* text : {&c.HourText, &c.MinuteText}) {
    if (text->size() == 1) text->insert(0, 1, '0');
  }
  DrawHour(p);
  DrawMinute(p);
}

void PlaceTimeCursor(Program& p, int left, size_t cursor) {
  SetWindow(p.screen, Cells(left, kEntryRow, kHourWidth));
  p.screen.GotoXY(static_cast<int>(cursor), 1);
}

}  // namespace

void EnterDate(Program& p) {
  constexpr size_t kDateLength = 11;
  TextScreen& s = p.screen;
  std::string work = p.clock.DateText + "." + p.clock.YearText;
  ClearWindow(s, area::kDateLabel, role::kNoticeBackground, role::kNotice);
  s.Write(" Date :");
  SetWindow(s, area::kDateValue);
  // A full date takes a typed character and loses its last one; the dots stay.
  const LineField field{kDateLength, false, "."};
  size_t cursor = 12;
  auto insert = [&](uint8_t ch) { InsertAtCursor(field, work, cursor, static_cast<char>(ch)); };
  for (;;) {
    s.ClrScr();
    s.Write(work);
    s.GotoXY(static_cast<int>(cursor), 1);
    const Key k = ReadUpperKey(p);
    bool confirm = false;
    if (k == key::kEnter || k == key::kEsc) {
      confirm = true;
    } else if (k == key::kBackspace) {
      EraseLeft(field, work, cursor);
    } else if (k == ',' || k == '.') {
      if (cursor == 4 || cursor == 7) insert('.');
    } else if (IsDigit(CharOf(k))) {
      if (cursor == 5 || cursor == 6 || (cursor >= 8 && cursor <= 11)) insert(CharOf(k));
    } else if (IsLetter(CharOf(k))) {
      if (cursor <= 3) insert(CharOf(k));
    } else if (IsExtended(k)) {
      if (k == Ext(key::kAltX)) {
        ClearScreen(s);
        ExitProgram(0);
      }
      if (k == Ext(key::kAltN)) confirm = true;
      EditCursorKey(field, work, cursor, k);
    }
    if (!confirm || work.size() != kDateLength) continue;
    std::string date = WithLeadingZeroDay(work);
    // Every QSO after it carries this date: one the log cannot read back
    // ("JANMAR.17.2") would leave them out of the export and the next start.
    if (IsLogDate(date)) {
      work = std::move(date);
      break;
    }
    ErrorTone(p.platform, false);
  }
  p.clock.DateText = work.substr(0, 6);
  p.clock.YearText = work.substr(7, 4);
  SetWindow(s, area::kDatePrompt);
  s.TextColor(role::kEntryText);
}

void CloseDatePrompt(Program& p) {
  p.screen.TextBackground(p.setup.Mode == kCw ? role::kStatusBackground : role::kBody);
  p.screen.ClrScr();
  p.screen.TextBackground(role::kEntryBackground);
}

void EnterHour(Program& p, TimeEntry& t) {
  std::string& hour = p.clock.HourText;
  t.cursor = hour.size() + 1;
  while (!t.minute_active && !t.done && p.op.LoopState == kEditing) {
    DrawHour(p);
    PlaceTimeCursor(p, kHourLeft, t.cursor);
    const Key k = ReadUpperKey(p);
    if (k == key::kBackspace) {
      EraseLeft(kTimeField, hour, t.cursor);
    } else if (k == key::kTab || k == key::kEnter || k == ' ') {
      if (!hour.empty()) {
        if (hour.size() == 1) hour = WithInserted(hour, 1, '0');
        t.minute_active = true;
      }
    } else if (k == key::kEsc) {
      hour.clear();
      t.cursor = 1;
    } else if (IsDigit(CharOf(k))) {
      // Only digits that keep the hour within 00..23 are taken.
      const std::string typed = WithInserted(hour, t.cursor, static_cast<char>(k));
      if (IsHourPrefix(typed)) {
        hour = typed;
        if (t.cursor == 2) {
          t.minute_active = true;
        } else {
          ++t.cursor;
        }
      }
    } else if (IsExtended(k)) {
      TimeEntryExtendedKey(p, t, hour, true, k);
    } else if (k >= ':') {
      Beep(p.platform, 770, 50);
    }
  }
  DrawHour(p);
}

void EnterMinute(Program& p, TimeEntry& t) {
  std::string& minute = p.clock.MinuteText;
  t.cursor = minute.size() + 1;
  auto finish = [&] {
    DrawMinute(p);
    ApplyHourRule(p);
    t.done = true;
  };
  while (t.minute_active && !t.done && p.op.LoopState == kEditing) {
    DrawMinute(p);
    PlaceTimeCursor(p, kMinuteLeft, t.cursor);
    const Key k = ReadUpperKey(p);
    if (k == key::kBackspace) {
      if (t.cursor > 1) {
        EraseLeft(kTimeField, minute, t.cursor);
      } else {
        t.minute_active = false;
      }
    } else if (k == key::kTab || k == key::kEnter || k == ' ') {
      if (minute.empty()) minute = p.op.LastMinuteText;
      if (minute.size() == 1) minute = WithInserted(minute, 1, '0');
      finish();
    } else if (k == key::kEsc) {
      minute.clear();
      t.cursor = 1;
    } else if (IsDigit(CharOf(k))) {
      // Two digits make a minute; a third would break the fixed-width log line,
      // and one past 59 would be a time no log can hold.
      const std::string typed = WithInserted(minute, t.cursor, static_cast<char>(k));
      if (minute.size() < kTimeFieldMax && IsMinutePrefix(typed)) {
        minute = typed;
        ++t.cursor;
        if (t.cursor == 3) finish();
      } else if (minute.size() < kTimeFieldMax) {
        Beep(p.platform, 770, 50);
      }
    } else if (IsExtended(k)) {
      TimeEntryExtendedKey(p, t, minute, false, k);
    } else if (k >= ':') {
      Beep(p.platform, 770, 50);
    }
  }
}

void EnterTime(Program& p) {
  p.op.LoopState = kEditing;
  p.clock.HourText = p.op.LastHourText;
  DrawHour(p);
  TimeEntry t;
  while (!t.done && p.op.LoopState == kEditing) {
    if (t.minute_active) {
      EnterMinute(p, t);
    } else {
      EnterHour(p, t);
    }
  }
  if (p.op.LoopState != kEditing) CompleteCutShortTime(p);
  if (p.clock.HourText == "00" && p.op.LastHourText != "00") {
    EnterDate(p);
    CloseDatePrompt(p);
  }
  p.op.LastHourText = p.clock.HourText;
  p.op.LastMinuteText = p.clock.MinuteText;
}

}  // namespace kolvarn
