#include "screen/screen_kit.h"

#include <string>

namespace kolvarn {

const std::array<std::string_view, kHelpEntryCount> kHelpEntries = {
    "Alt+A   Set AUTO-CQ delay",
    "Alt+B/V Bands \x18\x19",
    "Alt+C   Set CQ/S&P",
    "Alt+D   Check Call",
    "Alt+E   Edit Log",
    "Alt+H   Help On/Off",
    "Alt+I   Inc Rec_Number",
    "Alt+K   Keyboard On/Off",
    "Alt+L   Set PTT Delay",
    "Alt+M   Change Mode",
    "Alt+N   New Date",
    "Alt+O   Oblasts list",
    "Alt+S   Edit CW speed",
    "Alt+T   Edit CW MSGs",
    "Alt+W   Clear QSO",
    "Alt+X   Exit program",
    "Alt+Y   Delete last QSO",
    "Alt+0   Edit sending \"0\"",
    "Alt+1   Edit sending \"1\"",
    "Alt+9   Edit sending \"9\"",
    "Alt+F1/F2  Bands \x18\x19",
    "Alt+F9     CW Speed \x19",
    "Alt+F10    CW Speed \x18",
    "Alt+Ins    Set New Sent",
    "Alt+PgUp   Inc Sent_NR",
    "Alt+PgDwn  Dec Sent_NR",
    "Ctrl+C  Show needed mult",
    "Ctrl+S     Sound On/Off",
    "Ctrl+T     Set UTC",
    " (only in WriteLog mode)",
    "Ctrl+W     Clear QSO",
    "Ctrl+Ins   ZOTA/BRIK",
    "         sending styles",
    "Ctrl+Enter Logging QSO",
    "Shift+Tab  Set CQ/S&P",
    "Ctrl+F1/F2 Change Mode",
    "F1-F10     Send CW msg",
    " F10     CQ AutoSender",
    " F11     Set CQ/S&P",
    " F12     Logging QSO",
    "         (no sending)",
    " \x18 \x19     CW speed  \x18\x19",
    " Ins     Send STN + NR",
    "  +      Send \"TU\"+OWN",
    "          and logging",
    "  -      Send \"TU\"+ NR",
    "          and logging",
    "  \\      Send \"?\"",
    "  *      Half-baud send",
    " Esc     Delete Stn/Rec",
    "        or STOP Sending",
};

const std::array<FunctionKeyLabel, 11> kFunctionKeyLabels = {{
    {9, "F1", "TEST"},
    {14, "F2", " NR"},
    {19, "F3", " TU"},
    {24, "F4", " DE"},
    {31, "F5", " STN"},
    {36, "F6", "CL ?"},
    {41, "F7", "NR ?"},
    {46, "F8", " BFR"},
    {53, "F9", "TEST"},
    {58, "F10", "AUTO"},
    {2, "Esc", "STOP"},
}};

void ClearWindow(TextScreen& s, int x1, int y1, int x2, int y2, int background, int foreground) {
  s.Window(x1, y1, x2, y2);
  s.TextColor(foreground);
  s.TextBackground(background);
  s.ClrScr();
}

void ClearScreen(TextScreen& s) { ClearWindow(s, 1, 1, 80, 25, 0, 7); }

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

void DrawKeyBox(TextScreen& s, int inner_width) {
  s.GotoXY(1, 1);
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
  ClearWindow(s, 1, 23, 80, 25, 0, 3);
  if (!show) return;
  for (const auto& key : kFunctionKeyLabels) {
    s.Window(key.x, 23, key.x + 6, 25);
    DrawKeyBox(s, 4);
    s.GotoXY(2, 1);
    s.Write(key.name);
    s.GotoXY(2, 2);
    s.Write(key.label);
  }
  s.Window(65, 23, 78, 25);
  DrawKeyBox(s, 8);
}

void Beep(Platform& p, unsigned hz, unsigned ms) {
  p.speaker.ToneOn(hz);
  p.timer.WaitMs(ms);
  p.speaker.ToneOff();
}

void ErrorTone(Platform& p, bool wait_for_exit) {
  for (char d : std::string_view("113311")) {
    p.speaker.ToneOn(540);
    p.timer.WaitMs(static_cast<unsigned>(d - '0') * 30);
    p.speaker.ToneOff();
    p.timer.WaitMs(30);
  }
  if (!wait_for_exit) return;
  if (p.keyboard.ReadKey() == 0 && p.keyboard.ReadKey() == 45) {
    ClearScreen(p.screen);
    ExitProgram(0);
  }
}

void ShowHelpPanel(TextScreen& s, const HelpState& help) {
  ClearWindow(s, 56, 1, 80, 1, 0, 14);
  s.Write("PgUp \x18           PgDwn \x19");
  s.TextBackground(7);
  s.Window(55, 2, 80, 18);
  s.ClrScr();
  for (int i = 1; i <= 17; ++i) {
    const int k = help.HelpScroll + i;
    s.GotoXY(1, i);
    s.TextColor(k == 32 || k == 33 ? 4 : 0);
    s.WriteChar(' ');
    if (k >= 1 && k <= kHelpEntryCount) s.Write(kHelpEntries[k - 1]);
  }
  s.TextColor(1);
}

void HelpPageUp(TextScreen& s, HelpState& help) {
  help.HelpScroll = help.HelpScroll == 34 ? 17 : 0;
  ShowHelpPanel(s, help);
}

void HelpPageDown(TextScreen& s, HelpState& help) {
  help.HelpScroll = help.HelpScroll == 0 ? 17 : 34;
  ShowHelpPanel(s, help);
}

}  // namespace kolvarn
