#include "keyer/cw_keyer.h"

#include <algorithm>
#include <string>

#include "actions/clock_tick.h"
#include "actions/keyer_actions.h"
#include "actions/typed_call.h"
#include "display/call_checks.h"
#include "keyer/morse.h"
#include "keyer/rig_keyer.h"
#include "keyer/sender.h"
#include "platform/text.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

// A timed step that starts later than this behind its ideal instant (a slow
// handler between two waits) restarts the grid at the present instead of
// cutting the next element short to catch up.
constexpr uint64_t kResyncUs = 2000;

void Write(Program& p, uint8_t value) {
  if (p.port.Line) p.port.Line->Write(value);
}

void PttOn(Program& p) { Write(p, p.port.PttValue); }

void ToneOn(Program& p) {
  if (!p.keyer.SidetoneOn) return;
  p.platform.speaker.ToneOn(kSidetoneHz);
  p.sender.ToneOn = true;
}

void ToneOff(Program& p) {
  if (!p.sender.ToneOn) return;
  p.platform.speaker.ToneOff();
  p.sender.ToneOn = false;
}

// Half-baud sends the words after a blank six steps faster.
uint8_t BaseStep(const Program& p) {
  const uint8_t speed = p.setup.SpeedIndex;
  return p.keyer.HalfBaud && speed > 6 ? static_cast<uint8_t>(speed - 6) : speed;
}

// Serves the input the wait ended for, or else a key already waiting.
void Poll(Program& p, Key in = kNoInput) {
  if (in != kNoInput) {
    ServeInputWhileSending(p, in);
  } else if (p.sender.TypeAhead && p.platform.keyboard.KeyPressed()) {
    HandleKeyWhileSending(p);
  }
  // Esc and Ctrl+S silence the tone at once, not at the end of the element.
  if (p.sender.ToneOn && (p.keyer.StopSending || !p.keyer.SidetoneOn)) ToneOff(p);
}

// One dot time of the current step, measured from the end of the previous
// step on the ideal grid, so that the time spent between waits never adds up.
// With type-ahead a key is served the moment it is typed; the step still ends
// on its grid.
void WaitDot(Program& p) {
  p.sender.GridUs += DotUs(p.sender.Step);
  const uint64_t deadline = p.sender.GridUs;
  if (p.sender.TypeAhead) {
    Keyboard& keys = p.platform.keyboard;
    for (Key in; (in = NextInputFor(keys, p.sender.TypeAheadKeys, deadline)) != kNoInput;) Poll(p, in);
  } else {
    p.platform.timer.WaitUntilUs(deadline);
  }
  Poll(p);
}

void StartElement(Program& p) {
  const uint64_t now = p.platform.timer.NowUs();
  if (now > p.sender.GridUs + kResyncUs) p.sender.GridUs = now;
  KeyDown(p);
  ToneOn(p);
}

void InsertAfter(std::string& text, size_t i, std::string_view what) {
  text.insert(i + 1, what);
  if (text.size() > kSentTextMax) text.resize(kSentTextMax);
}

void ShowPortNotice(Program& p, int choice, const std::string& error) {
  TextScreen& s = p.screen;
  const std::string label = choice <= 4 ? "COM" + std::to_string(choice)
                                        : "LPT" + std::to_string(choice - 4);
  ClearWindow(s, area::kPortNotice, role::kNoticeBackground, role::kNotice);
  s.GotoXY(area::kPortNoticeColumn, 1);
  s.Write("CW port " + label + " cannot be opened:");
  s.TextColor(role::kNoticeDetail);
  // The reason on up to three rows, broken at blanks so that paths and words stay whole.
  constexpr auto kWidth = static_cast<size_t>(area::kPortNoticeWidth);
  size_t start = 0;
  for (int row = area::kPortReasonFirstRow; row <= area::kPortReasonLastRow && start < error.size(); ++row) {
    size_t end = std::min(error.size(), start + kWidth);
    if (end < error.size()) {
      const size_t blank = error.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    s.GotoXY(area::kPortNoticeColumn, row);
    s.Write(error.substr(start, end - start));
    start = end;
    while (start < error.size() && error[start] == ' ') ++start;
  }
  s.TextColor(role::kNotice);
  s.GotoXY(area::kPortNoticeColumn, area::kPortNoticeOffRow);
  s.Write("CW keying is off for this run (as with port NONE).");
  s.GotoXY(area::kPortNoticeColumn, area::kPortNoticeKeyRow);
  s.Write("Any key to continue...");
  ErrorTone(p.platform, false);
  // The notice stays until the operating screen is drawn over it.
  p.platform.keyboard.NextKey();
}

}  // namespace

uint64_t DotUs(int step) {
  return uint64_t{kCwSpeedTable[std::clamp(step, 1, kSlowestStep)].DotMs} * 1000;
}

void KeyDown(Program& p) { Write(p, p.port.KeyDownValue); }
void KeyUp(Program& p) { Write(p, p.port.PttValue); }

void PttOff(Program& p) {
  ToneOff(p);
  Write(p, p.port.IdleValue);
}

void SetUpKeyerPort(Program& p) {
  p.port = KeyerPort{};
  const int choice = p.setup.CwPort;
  if (choice < 1 || choice > 6) return;  // NONE: nothing is opened, read or written
  std::string error;
  std::unique_ptr<KeyingLine> line = p.platform.ports.Open(choice, error);
  if (!line) {
    if (!error.empty()) ShowPortNotice(p, choice, error);
    return;
  }
  if (choice >= 5) {
    // Keep the upper control bits as the port has them.
    const uint8_t h = line->Read() & 0xF0;
    p.port.IdleValue = static_cast<uint8_t>(h + 8);
    p.port.PttValue = static_cast<uint8_t>(h + 13);
    p.port.KeyDownValue = static_cast<uint8_t>(h + 5);
  } else {
    p.port.IdleValue = 0;
    p.port.PttValue = 2;
    p.port.KeyDownValue = 3;
  }
  p.port.Line = std::move(line);
  PttOff(p);
}

std::string CwText(const Program& p, const ExpandedMessage& message) {
  using Kind = MessagePart::Kind;
  std::string t;
  for (const MessagePart& part : message.parts) {
    switch (part.kind) {
      case Kind::kText: t += part.text; break;
      case Kind::kOwnCall: t += '$' + part.text; break;
      case Kind::kSentNumber: t += '#' + CutDigits(p, part.text); break;
      case Kind::kLiveCall: t += '@'; break;
      case Kind::kFaster: t += '+'; break;
      case Kind::kSlower: t += '-'; break;
    }
  }
  return t;
}

void CwKeyer::Open(Program& p) const {
  SenderState& st = p.sender;
  Timer& timer = p.platform.timer;
  timer.SetTimingCritical(true);
  st.GridUs = timer.NowUs();
  PttOn(p);
  st.GridUs += uint64_t{p.setup.PttDelay} * 1000;
  timer.WaitUntilUs(st.GridUs);
}

void CwKeyer::Send(Program& p, const ExpandedMessage& message) const {
  SenderState& st = p.sender;
  std::string t = CwText(p, message);
  st.Step = p.setup.SpeedIndex;
  for (size_t i = 0; i < t.size() && !p.keyer.StopSending; ++i) {
    const uint8_t c = static_cast<uint8_t>(t[i]);
    if (c == ' ') {
      ShowKeyed(p, ' ');
      st.Step = p.setup.SpeedIndex;
      WaitDot(p);
      if (!p.keyer.StopSending) WaitDot(p);
      const char next = i + 1 < t.size() ? t[i + 1] : '\0';
      if (next != '+' && next != '-') st.Step = BaseStep(p);
      if (p.entry.CallChanged) {  // edited during the word gap
        RefreshCallChecks(p);
        p.entry.CallChanged = false;
      }
    } else if (c == '@') {
      if (p.entry.Call.empty()) {
        InsertAfter(t, i, p.op.LastCall);
      } else {
        // The field is read afresh: characters typed meanwhile go out too.
        for (size_t j = 0; j < p.entry.Call.size() && !p.keyer.StopSending; ++j) {
          SendCharacter(p, static_cast<uint8_t>(p.entry.Call[j]));
        }
      }
    } else if (c == '#' || c == '$') {
      if (i > 0 && t[i - 1] == ' ') st.Step = p.setup.SpeedIndex;
    } else if (c == '+') {
      st.Step = st.Step <= 6 ? 1 : static_cast<uint8_t>(st.Step - 6);
    } else if (c == '-') {
      st.Step = st.Step >= 17 ? kSlowestStep : static_cast<uint8_t>(st.Step + 6);
    } else if (c == '"' || (c >= '/' && c <= 'Z')) {
      SendCharacter(p, c);
    }
  }
}

void CwKeyer::Close(Program& p, bool stay_on_air) const {
  ToneOff(p);
  if (!stay_on_air) PttOff(p);
  p.platform.timer.SetTimingCritical(false);
}

// Only the sound: the key line finishes its element and the gap behind it.
void CwKeyer::Silence(Program& p) const { p.platform.speaker.ToneOff(); }

void SendCharacter(Program& p, uint8_t ch) {
  p.entry.CallChanged = false;
  if (ch < 34 || ch > 90) return;
  bool first = true;
  for (const char d : MorsePattern(p.morse, ch)) {
    StartElement(p);
    // Drawn while the first element sounds: the wait takes up the time.
    if (first) ShowKeyed(p, static_cast<char>(ch));
    first = false;
    for (int k = 0; k < d - '0'; ++k) WaitDot(p);
    KeyUp(p);
    ToneOff(p);
    WaitDot(p);
    if (p.keyer.StopSending) return;
  }
  UpdateClock(p);
  for (int k = 0; k < 2; ++k) {
    WaitDot(p);
    if (p.keyer.StopSending) return;
  }
  if (p.entry.CallChanged) {
    RefreshCallChecks(p);
    p.entry.CallChanged = false;
  }
}

void SendKeyboardCharacter(Program& p, uint8_t ch) {
  if (ch < 34 || ch > 90) return;
  if (p.platform.rig.KeysCw()) {
    SetSendingSign(p, true);
    SendKeyboardCharacterThroughRadio(p, ch);
    return;
  }
  // Put out by the keyboard sender once nothing more is typed ahead.
  SetSendingSign(p, true);
  Timer& timer = p.platform.timer;
  timer.SetTimingCritical(true);
  const uint64_t dot = DotUs(p.setup.SpeedIndex);
  uint64_t grid = timer.NowUs();
  bool first = true;
  for (const char d : MorsePattern(p.morse, ch)) {
    KeyDown(p);
    ToneOn(p);
    if (first) ShowKeyed(p, static_cast<char>(ch));
    first = false;
    grid += dot * static_cast<uint64_t>(d - '0');
    timer.WaitUntilUs(grid);
    KeyUp(p);
    ToneOff(p);
    grid += dot;
    timer.WaitUntilUs(grid);
  }
  grid += 2 * dot;
  timer.WaitUntilUs(grid);
  timer.SetTimingCritical(false);
}

}  // namespace kolvarn
