/*
 * Runs two small key-driven dialogs and writes their outcome into the program's setup, progress
 * and operating state. Each dialog keeps its state in a small record: the handlers in its key
 * table change that record or end the program, and the calling function feeds inputs to the table
 * until the record shows an answer. A log that can be read skips the first dialog and has its head
 * parsed instead. The own call must be set beforehand, since the notice prints it.
 */
#include "setup/log_head_prompts.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "logfile/log_format.h"
#include "model/key_table.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/line_editor.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

// " log is not found. OK?": the answer its keys give.
struct LogNotFound {
  // kNone keeps the loop in ReadLogHeader reading; either other value ends it.
  enum Answer : uint8_t { kNone, kNewLog, kRetype } answer = kNone;
  Program& p;
};

constexpr std::string_view kNewLogHelp = "Y or Enter: start a new log";
constexpr std::string_view kRetypeHelp = "Esc: type the call again";

// The answer is a template argument, so that one body can serve several rows of a key table that
// holds plain function pointers.
template <LogNotFound::Answer A>
void Answer(LogNotFound& q, KeyPress /*k*/) {
  q.answer = A;
}
void EndAtLogNotFound(LogNotFound& q, KeyPress /*k*/) {
  ClearScreen(q.p.screen);
  ExitProgram(0);
}

// Read in upper case: 'y' is 'Y'.
constexpr std::array kLogNotFoundKeys = {
    Bind(key::kCtrlEnter, nullptr, &Answer<LogNotFound::kNewLog>),
    Bind(key::kEnter, nullptr, &Answer<LogNotFound::kNewLog>, kNewLogHelp),
    Bind(key::kEsc, nullptr, &Answer<LogNotFound::kRetype>, kRetypeHelp),
    Bind('Y', nullptr, &Answer<LogNotFound::kNewLog>, kNewLogHelp),
    Bind(Ext(key::kAltX), nullptr, &EndAtLogNotFound),
};

// The "Sent Nr:" prompt: the digits of a serial, or the two letters of an oblast code.
struct SentEdit {
  Program& p;
  // Decides both the keys and the length: letters and two places when set, digits and four places
  // when not.
  bool fixed;
  LineField field;
  std::string text;
  // Counts from 1 and may stand one past the last character, where the next typed one is appended.
  size_t cursor;
  bool done = false;
};

// Exactly one of these two conditions holds for a given prompt, so digits and letters can never be
// mixed by typing.
bool TakesDigits(const SentEdit& e) { return !e.fixed; }
bool TakesLetters(const SentEdit& e) { return e.fixed; }
void SentTyped(SentEdit& e, KeyPress k) { InsertAtCursor(e.field, e.text, e.cursor, static_cast<char>(k.key)); }
void SentCursorKey(SentEdit& e, KeyPress k) { EditCursorKey(e.field, e.text, e.cursor, k.key); }
void SentBackspace(SentEdit& e, KeyPress /*k*/) { EraseLeft(e.field, e.text, e.cursor); }
// The cursor has to go back together with the text, or it would point past the end of an empty
// string.
void SentClear(SentEdit& e, KeyPress /*k*/) {
  e.text.clear();
  e.cursor = 1;
}
// Enter and Down take a text, not an empty one.
void SentDone(SentEdit& e, KeyPress /*k*/) { e.done = !e.text.empty(); }
void EndAtSent(SentEdit& e, KeyPress /*k*/) {
  ClearScreen(e.p.screen);
  ExitProgram(0);
}

// Read in upper case.
constexpr std::array kSentKeys = {
    Bind(key::kBackspace, nullptr, &SentBackspace),
    Bind(key::kEnter, nullptr, &SentDone),
    Bind(key::kEsc, nullptr, &SentClear),
    BindRun('0', '9', &TakesDigits, &SentTyped),
    BindRun('A', 'Z', &TakesLetters, &SentTyped),
    Bind(Ext(key::kDown), nullptr, &SentDone),
    Bind(Ext(key::kHome), nullptr, &SentCursorKey),
    Bind(Ext(key::kEnd), nullptr, &SentCursorKey),
    Bind(Ext(key::kLeft), nullptr, &SentCursorKey),
    Bind(Ext(key::kRight), nullptr, &SentCursorKey),
    Bind(Ext(key::kDel), nullptr, &SentCursorKey),
    Bind(Ext(key::kAltX), nullptr, &EndAtSent),
};

}  // namespace

// On false, LogExists keeps its earlier value, so it tells nothing about the call that is to be
// retyped.
bool ReadLogHeader(Program& p) {
  const std::string path = LogFilePath(p.setup);
  ClearAttributes(path);
  const std::optional<std::string> content = ReadWholeFile(path);
  TextScreen& s = p.screen;
  if (!content) {
    SetWindow(s, setup_area::kLogNotFound);
    s.TextColor(role::kSetupLabel);
    s.Write(p.setup.OwnCall);
    s.Write(" log is not found. OK?");
    // A mistyped call must not leave only a new log under it or the end.
    SetWindow(s, setup_area::kLogNotFoundKeys);
    s.Write(std::string(kNewLogHelp) + "   " + std::string(kRetypeHelp));
    const KeyTableOf<LogNotFound> keys(kLogNotFoundKeys);
    LogNotFound q{LogNotFound::kNone, p};
    // An input that sets no answer leaves kNone in place, and the loop reads the next one.
    while (q.answer == LogNotFound::kNone) {
      DispatchKeyIn(keys, q, UpperKey(NextInputFor(p.platform.keyboard, keys)));
    }
    // Both windows are erased before the answer is looked at, so the retype path leaves no old
    // question on the screen either.
    SetWindow(s, setup_area::kLogNotFoundKeys);
    s.ClrScr();
    SetWindow(s, setup_area::kLogNotFound);
    s.ClrScr();
    if (q.answer == LogNotFound::kRetype) return false;
    p.progress.LogExists = false;
    return true;
  }
  p.progress.LogExists = true;
  ParseLogHead(*content, p.setup, p.progress.SetupScore);
  return true;
}

// Edits a copy of the sent number and stores it only once Enter or Down has accepted a text that
// is not empty. Esc just empties the field here; it does not leave the prompt.
void AskSentExchange(Program& p) {
  TextScreen& s = p.screen;
  const bool fixed = p.contest.FixedExchange;
  // Only the part before the first blank is offered. Without a blank, find gives npos and substr
  // takes the whole text.
  std::string text = p.setup.SentNumber.substr(0, p.setup.SentNumber.find(' '));
  ClearWindow(s, setup_area::kSentLabel, role::kScreenBackground, role::kSetupLabel);
  s.Write("Sent Nr:");
  ClearWindow(s, setup_area::kSentField, role::kFieldBackground, role::kFieldText);
  SetWindow(s, setup_area::kSentInput);
  const KeyTableOf<SentEdit> keys(kSentKeys);
  SentEdit e{p, fixed, LineField{fixed ? size_t{2} : size_t{4}}, std::move(text), 0};
  // Starts behind the last character: a two-letter code puts the cursor in column 3.
  e.cursor = e.text.size() + 1;
  while (!e.done) {
    s.ClrScr();
    s.Write(e.text);
    s.GotoXY(static_cast<int>(e.cursor), 1);
    DispatchKeyIn(keys, e, UpperKey(NextInputFor(p.platform.keyboard, keys)));
  }
  text = std::move(e.text);
  if (const size_t blank = text.find(' '); blank != std::string::npos) text.resize(blank);
  // A fixed code is stored as typed. The other branch compares as strings, not as numbers: up to
  // four digits always pass, while a text that begins with a letter sorts after "9999" and leaves
  // both SentNumber and SentSerial as they were.
  if (fixed) {
    p.setup.SentNumber = text;
  } else if (text <= "9999") {
    std::string digits;
    for (char c : text) {
      if (c >= '0' && c <= '9') digits.push_back(c);
    }
    p.setup.SentNumber = digits;
    // Leading zeros stay in SentNumber but not in the serial: "0012" is kept as text and gives 12.
    // The test for empty digits is needed because stoi throws on an empty string.
    p.op.SentSerial = static_cast<uint16_t>(digits.empty() ? 0 : std::stoi(digits));
  }
  p.op.LastSent = p.setup.SentNumber;
}

std::vector<ModeKeyRows> LogHeadKeyTables() {
  return {RowsOf("log not found prompt", KeyTableOf<LogNotFound>(kLogNotFoundKeys)),
          RowsOf("sent number prompt", KeyTableOf<SentEdit>(kSentKeys))};
}

}  // namespace kolvarn
