#include "setup/log_head_prompts.h"

#include <optional>
#include <string>

#include "logfile/log_format.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/line_editor.h"
#include "screen/screen_kit.h"

namespace kolvarn {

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
    s.Write("Y or Enter: start a new log   Esc: type the call again");
    Keyboard& kb = p.platform.keyboard;
    const auto clear = [&s] {
      SetWindow(s, setup_area::kLogNotFoundKeys);
      s.ClrScr();
      SetWindow(s, setup_area::kLogNotFound);
      s.ClrScr();
    };
    for (;;) {
      const Key c = kb.NextKey();
      if (c == Ext(key::kAltX)) {
        ClearScreen(s);
        ExitProgram(0);
      }
      if (c == key::kEnter || c == key::kCtrlEnter || c == 'Y' || c == 'y') {
        clear();
        p.progress.LogExists = false;
        return true;
      }
      if (c == key::kEsc) {
        clear();
        return false;
      }
    }
  }
  p.progress.LogExists = true;
  ParseLogHead(*content, p.setup, p.progress.SetupScore);
  return true;
}

void AskSentExchange(Program& p) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  const bool fixed = p.contest.FixedExchange;
  std::string text = p.setup.SentNumber.substr(0, p.setup.SentNumber.find(' '));
  ClearWindow(s, setup_area::kSentLabel, role::kScreenBackground, role::kSetupLabel);
  s.Write("Sent Nr:");
  ClearWindow(s, setup_area::kSentField, role::kFieldBackground, role::kFieldText);
  SetWindow(s, setup_area::kSentInput);
  // Digits of a serial, or the two letters of an oblast code.
  const LineField field{fixed ? size_t{2} : size_t{4}};
  size_t cursor = text.size() + 1;
  for (;;) {
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const Key k = UpperKey(kb.NextKey());
    if (k == Ext(key::kAltX)) {
      ClearScreen(s);
      ExitProgram(0);
    }
    if (k == Ext(key::kDown) && !text.empty()) break;
    if (EditCursorKey(field, text, cursor, k) || IsExtended(k)) continue;
    const uint8_t c = CharOf(k);
    if (IsDigit(c) ? !fixed : IsLetter(c) && fixed) {
      InsertAtCursor(field, text, cursor, static_cast<char>(c));
    } else if (c == key::kBackspace) {
      EraseLeft(field, text, cursor);
    } else if (c == key::kEsc) {
      text.clear();
      cursor = 1;
    } else if (c == key::kEnter) {
      if (!text.empty()) break;
    }
  }
  if (const size_t blank = text.find(' '); blank != std::string::npos) text.resize(blank);
  if (fixed) {
    p.setup.SentNumber = text;
  } else if (text <= "9999") {
    std::string digits;
    for (char c : text) {
      if (c >= '0' && c <= '9') digits.push_back(c);
    }
    p.setup.SentNumber = digits;
    p.op.SentSerial = static_cast<uint16_t>(digits.empty() ? 0 : std::stoi(digits));
  }
  p.op.LastSent = p.setup.SentNumber;
}

}  // namespace kolvarn
