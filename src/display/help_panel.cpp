/*
 * Holds the help texts and draws the part of them that the scroll position selects. ShowHelpPanel
 * treats the general entries and the station's entries as one list counted from 1, the station's
 * following on after the last full page. WriteHelpKeyLine puts the key hint back into the title
 * row.
 */
#include "display/help_panel.h"

#include "screen/screen_kit.h"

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
    "Alt+T   Edit CW/SSB MSGs",
    "Alt+W   Clear QSO",
    "Alt+X/Q Exit program",
    "Alt+Y   Delete last QSO",
    "Alt+0   Edit sending \"0\"",
    "Alt+1   Edit sending \"1\"",
    "Alt+9   Edit sending \"9\"",
    "Alt+F1/F2  Bands \x18\x19",
    "Alt+F9/F10 CW Speed \x19\x18",
    "Alt+U   Undo delete QSO",
    "Alt+Ins    Set New Sent",
    "Alt+PgUp/J Inc Sent_NR",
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
    "  +/=    Send \"TU\"+OWN",
    "          and logging",
    "  -/_    Send \"TU\"+ NR",
    "          and logging",
    "  \\      Send \"?\"",
    "  *      Half-baud send",
    " Esc     Delete Stn/Rec",
    "        or STOP Sending",
};

const std::array<std::string_view, 3> kStationHelpEntries = {
    station_help::kPanel,
    station_help::kTalk,
    station_help::kTalkHistory,
};

void ShowHelpPanel(TextScreen& s, const HelpState& help) {
  ClearWindow(s, area::kHelpHeader, role::kStatusBackground, role::kHelpHeader);
  s.Write("PgUp \x18           PgDwn \x19");
  s.TextBackground(role::kPanelBackground);
  SetWindow(s, area::kRightPanel);
  s.ClrScr();
  for (int i = 1; i <= area::kRightPanel.Height(); ++i) {
    // The list position of row i: with HelpScroll at 17, row 1 shows entry 18.
    const int k = help.HelpScroll + i;
    s.GotoXY(1, i);
    // Positions 32 and 33 are the Ctrl+Ins entry and its second line; an entry put in above them
    // moves the highlight onto other text.
    s.TextColor(k == 32 || k == 33 ? role::kHelpHighlight : role::kHelpText);
    s.WriteChar(' ');
    if (k >= 1 && k <= kHelpEntryCount) {
      s.Write(kHelpEntries[k - 1]);
    } else if (const int station = k - kHelpPages * kHelpPageRows;
               station >= 1 && station <= static_cast<int>(kStationHelpEntries.size())) {
      s.Write(kStationHelpEntries[static_cast<size_t>(station - 1)]);
    }
  }
  s.TextColor(role::kEntryText);
}

void WriteHelpKeyLine(TextScreen& s, std::string_view text) {
  ClearWindow(s, area::kHelpKeyLine, role::kStatusBackground, role::kHelpKey);
  // The cursor counts from the window's own corner, so Inside turns the screen position into one
  // within the cleared strip.
  GotoXY(s, Inside(area::kHelpKeyLine, area::kHelpKey));
  s.Write(text);
}

}  // namespace kolvarn
