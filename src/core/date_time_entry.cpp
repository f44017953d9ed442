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
#include "model/key_table.h"
#include "logfile/date_time_text.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/line_editor.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

template <class Context>
Key ReadUpperInput(Program& p, KeyTableOf<Context> keys) {
  return UpperKey(NextInputFor(p.platform.keyboard, keys));
}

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
  // Both strings have two characters at the comparison, so text order equals number order: "19"
  // passes and "24" does not. The second character is not tested for being a digit; EnterHour only
  // adds digits.
  if (h.empty() || h.size() > kTimeFieldMax || h[0] < '0' || h[0] > '2') return false;
  return h.size() == 1 || h <= "23";
}

// A minute that goes back within the same hour means the hour has passed.
void ApplyHourRule(Program& p) {
  ClockState& c = p.clock;
  // Two-digit texts compare like numbers. With 14:58 logged last, typing 03 under hour 14 gives
  // 15:03, while an hour the operator changed by hand is left alone.
  if (!(c.MinuteText < p.op.LastMinuteText) || c.HourText != p.op.LastHourText) return;
  if (c.HourText.size() != 2 || !IsDigit(static_cast<uint8_t>(c.HourText[0])) ||
      !IsDigit(static_cast<uint8_t>(c.HourText[1]))) {
    return;
  }
  const int hour = (c.HourText[0] - '0') * 10 + (c.HourText[1] - '0');
  // Hour 23 wraps to "00", which EnterTime then takes as a new day.
  c.HourText = TwoDigits((hour + 1) % 24);
  DrawHour(p);
  ErrorTone(p.platform, false);
}

// A band or mode key ends the time entry with what was typed so far. The QSO
// line needs two digits each, or its columns shift and the replay cannot read
// it back, so what is missing is completed as Tab would complete it.
void CompleteCutShortTime(Program& p) {
  ClockState& c = p.clock;
  if (c.HourText.empty()) c.HourText = p.op.LastHourText;
  if (c.MinuteText.empty()) c.MinuteText = p.op.LastMinuteText;
  // Runs after the defaults are filled in, so neither text is empty here and "7" becomes "07".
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

// The date prompt's text, MAR.17.2001, as its keys see it.
constexpr size_t kDateLength = 11;
// A full date takes a typed character and loses its last one; the dots stay.
constexpr LineField kDateField{kDateLength, false, "."};

struct DateField {
  Program& p;
  std::string& work;
  size_t cursor;
  bool confirm;  // the key asks to take the date
};

void DateConfirm(DateField& f, KeyPress /*k*/) { f.confirm = true; }
void DateBackspace(DateField& f, KeyPress /*k*/) { EraseLeft(kDateField, f.work, f.cursor); }

// Each character where the date has room for its kind: the month's letters,
// the day's and year's digits, the dots between.
void DateTyped(DateField& f, KeyPress k) {
  const size_t c = f.cursor;
  bool fits = false;
  if (k.key == ',' || k.key == '.') fits = c == 4 || c == 7;
  if (IsDigit(k.key)) fits = c == 5 || c == 6 || (c >= 8 && c <= 11);
  if (IsLetter(k.key)) fits = c <= 3;
  if (!fits) return;
  const char ch = k.key == ',' ? '.' : static_cast<char>(k.key);
  InsertAtCursor(kDateField, f.work, f.cursor, ch);
}

void DateCursorKey(DateField& f, KeyPress k) { EditCursorKey(kDateField, f.work, f.cursor, k.key); }

void DateExit(DateField& f, KeyPress /*k*/) {
  ClearScreen(f.p.screen);
  ExitProgram(0);
}

constexpr std::array kDateKeys = {
    Bind(key::kEnter, nullptr, &DateConfirm),
    Bind(key::kEsc, nullptr, &DateConfirm),
    Bind(Ext(key::kAltN), nullptr, &DateConfirm),
    Bind(key::kBackspace, nullptr, &DateBackspace),
    Bind(',', nullptr, &DateTyped),
    Bind('.', nullptr, &DateTyped),
    BindRun('0', '9', nullptr, &DateTyped),
    BindRun('A', 'Z', nullptr, &DateTyped),
    Bind(Ext(key::kAltX), nullptr, &DateExit),
    Bind(Ext(key::kHome), nullptr, &DateCursorKey),
    Bind(Ext(key::kEnd), nullptr, &DateCursorKey),
    Bind(Ext(key::kLeft), nullptr, &DateCursorKey),
    Bind(Ext(key::kRight), nullptr, &DateCursorKey),
    Bind(Ext(key::kDel), nullptr, &DateCursorKey),
};

// The hour or the minute being typed, as its keys see it.
struct TimeField {
  Program& p;
  TimeEntry& t;
  std::string& text;
  bool hour;
};

void FinishMinute(TimeField& f) {
  DrawMinute(f.p);
  ApplyHourRule(f.p);
  f.t.done = true;
}

// Backspace; at the minute's start it goes back to the hour.
void TimeBackspace(TimeField& f, KeyPress /*k*/) {
  if (!f.hour && f.t.cursor <= 1) {
    f.t.minute_active = false;
    return;
  }
  EraseLeft(kTimeField, f.text, f.t.cursor);
}

// Tab, Enter, blank: a typed hour goes on to the minute; the minute (the
// last one when none is typed) ends the entry. One digit gets its zero.
void TimeNext(TimeField& f, KeyPress /*k*/) {
  if (f.hour) {
    if (f.text.empty()) return;
    if (f.text.size() == 1) f.text = WithInserted(f.text, 1, '0');
    f.t.minute_active = true;
    return;
  }
  if (f.text.empty()) f.text = f.p.op.LastMinuteText;
  if (f.text.size() == 1) f.text = WithInserted(f.text, 1, '0');
  FinishMinute(f);
}

void TimeClear(TimeField& f, KeyPress /*k*/) {
  f.text.clear();
  f.t.cursor = 1;
}

void TimeDigit(TimeField& f, KeyPress k) {
  const std::string typed = WithInserted(f.text, f.t.cursor, static_cast<char>(k.key));
  if (f.hour) {
    // Only digits that keep the hour within 00..23 are taken.
    if (!IsHourPrefix(typed)) return;
    f.text = typed;
    if (f.t.cursor == 2) {
      f.t.minute_active = true;
    } else {
      ++f.t.cursor;
    }
    return;
  }
  // Two digits make a minute; a third would break the fixed-width log line,
  // and one past 59 would be a time no log can hold.
  if (f.text.size() >= kTimeFieldMax) return;
  if (!IsMinutePrefix(typed)) {
    Beep(f.p.platform, 770, 50);
    return;
  }
  f.text = typed;
  ++f.t.cursor;
  if (f.t.cursor == 3) FinishMinute(f);
}

void TimeRefused(TimeField& f, KeyPress /*k*/) { Beep(f.p.platform, 770, 50); }

void TimeCursorKey(TimeField& f, KeyPress k) { EditCursorKey(kTimeField, f.text, f.t.cursor, k.key); }

// The log editor from the time entry: from the hour the loop turn starts
// again, from the minute the entry goes on.
void TimeLogEditor(TimeField& f, KeyPress /*k*/) {
  Program& p = f.p;
  if (p.contest.QsoSummaryList.empty()) return;
  LogEditor(p);
  if (f.hour) {
    p.op.LoopState = kClear;
  } else {
    ClearWindow(p.screen, area::kMinuteDigits, role::kEntryBackground, role::kEntryText);
    DrawMinute(p);
  }
}

bool TimeHelpShown(const TimeField& f) { return f.p.help.HelpVisible; }

template <void (*F)(Program&)>
void OnProgram(TimeField& f, KeyPress /*k*/) {
  F(f.p);
}

void BandDown(Program& p) { StepBandByKey(p, kBandDown); }
void BandUp(Program& p) { StepBandByKey(p, kBandUp); }
void HelpUp(Program& p) { HelpPageUp(p); }
void HelpDown(Program& p) { HelpPageDown(p); }

// The hour and the minute take the same keys; where they differ, the action
// asks which field it is in.
constexpr std::array kTimeKeys = {
    Bind(key::kBackspace, nullptr, &TimeBackspace),
    Bind(key::kTab, nullptr, &TimeNext),
    Bind(key::kEnter, nullptr, &TimeNext),
    Bind(' ', nullptr, &TimeNext),
    Bind(key::kEsc, nullptr, &TimeClear),
    BindRun('0', '9', nullptr, &TimeDigit),
    BindRun(':', 255, nullptr, &TimeRefused),
    Bind(Ext(key::kAltE), nullptr, &TimeLogEditor),
    Bind(Ext(key::kAltH), nullptr, &OnProgram<ToggleHelpPanel>),
    Bind(Ext(key::kAltX), nullptr, &OnProgram<ConfirmQuit>),
    Bind(Ext(key::kAltV), nullptr, &OnProgram<BandDown>),
    Bind(Ext(key::kAltF1), nullptr, &OnProgram<BandDown>),
    Bind(Ext(key::kAltB), nullptr, &OnProgram<BandUp>),
    Bind(Ext(key::kAltF2), nullptr, &OnProgram<BandUp>),
    Bind(Ext(key::kAltM), nullptr, &OnProgram<SwitchMode>),
    Bind(Ext(key::kCtrlF1), nullptr, &OnProgram<SwitchMode>),
    Bind(Ext(key::kCtrlF2), nullptr, &OnProgram<SwitchMode>),
    Bind(Ext(key::kPgUp), &TimeHelpShown, &OnProgram<HelpUp>),
    Bind(Ext(key::kPgDn), &TimeHelpShown, &OnProgram<HelpDown>),
    Bind(Ext(key::kLeft), nullptr, &TimeCursorKey),
    Bind(Ext(key::kRight), nullptr, &TimeCursorKey),
    Bind(Ext(key::kDel), nullptr, &TimeCursorKey),
};

}  // namespace

void EnterDate(Program& p) {
  TextScreen& s = p.screen;
  std::string work = p.clock.DateText + "." + p.clock.YearText;
  ClearWindow(s, area::kDateLabel, role::kNoticeBackground, role::kNotice);
  s.Write(" Date :");
  SetWindow(s, area::kDateValue);
  DateField field{p, work, 12, false};
  for (;;) {
    s.ClrScr();
    s.Write(work);
    s.GotoXY(static_cast<int>(field.cursor), 1);
    field.confirm = false;
    DispatchKeyIn(KeyTableOf<DateField>(kDateKeys), field, ReadUpperInput(p, KeyTableOf<DateField>(kDateKeys)));
    if (!field.confirm || work.size() != kDateLength) continue;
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
  TimeField field{p, t, hour, true};
  while (!t.minute_active && !t.done && p.op.LoopState == kEditing) {
    DrawHour(p);
    PlaceTimeCursor(p, kHourLeft, t.cursor);
    DispatchKeyIn(KeyTableOf<TimeField>(kTimeKeys), field, ReadUpperInput(p, KeyTableOf<TimeField>(kTimeKeys)));
  }
  DrawHour(p);
}

void EnterMinute(Program& p, TimeEntry& t) {
  std::string& minute = p.clock.MinuteText;
  t.cursor = minute.size() + 1;
  TimeField field{p, t, minute, false};
  while (t.minute_active && !t.done && p.op.LoopState == kEditing) {
    DrawMinute(p);
    PlaceTimeCursor(p, kMinuteLeft, t.cursor);
    DispatchKeyIn(KeyTableOf<TimeField>(kTimeKeys), field, ReadUpperInput(p, KeyTableOf<TimeField>(kTimeKeys)));
  }
}

// Starts in the minute field with the last hour already filled in, so within the same hour two
// digits are enough.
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
  // Runs after completion and the hour rule, since either may settle the hour. 23:59 followed by
  // minute 01 arrives here as "00" and asks for the date, while later entries in hour 00 do not.
  if (p.clock.HourText == "00" && p.op.LastHourText != "00") {
    EnterDate(p);
    CloseDatePrompt(p);
  }
  p.op.LastHourText = p.clock.HourText;
  p.op.LastMinuteText = p.clock.MinuteText;
}

std::vector<ModeKeyRows> DateTimeKeyTables() {
  return {RowsOf("date prompt", KeyTableOf<DateField>(kDateKeys)),
          RowsOf("hour and minute entry", KeyTableOf<TimeField>(kTimeKeys))};
}

}  // namespace kolvarn
