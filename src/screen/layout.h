// Where everything is on the 80 x 25 screen, and in which colours. Every
// rectangle, fixed column and row of every screen is named here and nowhere
// else; drawing code says which place it draws into, not where that is.
// Rectangles are in screen coordinates unless their comment says they are
// relative to a box; colours are named by what they show (role::), the hues
// appear only in the palette and the role table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kolvarn {

// ---- palette ----------------------------------------------------------------

// The sixteen PC text colours; backgrounds take the first eight.
enum PcColour : int {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
  kLightGray = 7, kDarkGray = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
  kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};

// ---- geometry ---------------------------------------------------------------

// A rectangle, corners inclusive, in the 1-based columns and rows of Window.
struct Rect {
  int x1, y1, x2, y2;
  constexpr int Width() const { return x2 - x1 + 1; }
  constexpr int Height() const { return y2 - y1 + 1; }
};

// A cell: a column and a row.
struct Place {
  int x, y;
};

// The cells x1..x2 of row y.
constexpr Rect RowSpan(int x1, int x2, int y) { return {x1, y, x2, y}; }
// width cells of row y from column x.
constexpr Rect Cells(int x, int y, int width) { return {x, y, x + width - 1, y}; }
// Where a screen place lies in a box: the box-relative column and row.
constexpr Place Inside(Rect box, Place screen) { return {screen.x - box.x1 + 1, screen.y - box.y1 + 1}; }

// A window's top-left cell: where setting a window leaves the cursor.
inline constexpr Place kWindowHome{1, 1};

// ---- the operating screen -----------------------------------------------------

// The entry line on row 21 (the last column of each field's window holds the
// cursor after a full field).
inline constexpr int kEntryRow = 21;
inline constexpr int kCallLeft = 20, kCallRight = 32;
inline constexpr int kRcvdLeft = 38, kRcvdRight = 42;
// Row 21 windows of the time: hour 11-13, minute 14-16, seconds 17-20. The
// third column of the hour and minute windows holds a ":" and the cursor
// after two digits, so only the first two columns are written.
inline constexpr int kHourLeft = 11, kMinuteLeft = 14, kSecondLeft = 17;
inline constexpr int kHourWidth = 3, kMinuteWidth = 3, kSecondWidth = 4;

// The radio's status field: row 1, left of the contest name, with a blank
// column before the name.
inline constexpr int kRigStatusLeft = 13;
inline constexpr int kRigStatusWidth = 16;

// The partial-check list: first screen row, highest list position (positions
// start at 0, so the list holds one call more) and calls per column.
struct CheckListGeometry {
  int top, capacity, rows;
};
inline constexpr CheckListGeometry kFullCheckList{2, 33, 17};
inline constexpr CheckListGeometry kCheckListUnderOblasts{15, 7, 4};

namespace area {

inline constexpr Rect kScreen{1, 1, 80, 25};

// Rows 1-3: title bar; the colour block covers its left end.
inline constexpr Rect kTitleBar{1, 1, 80, 3};
inline constexpr Place kTitle{30, 1};
inline constexpr int kTitleMax = 64;
inline constexpr Place kHelpKey{68, 1};                // "Alt+H = HELP"
inline constexpr Rect kColourBlock{1, 1, 12, 4};       // three rows of full blocks
inline constexpr int kColourBlockWidth = 12;
inline constexpr Rect kRigStatus = Cells(kRigStatusLeft, 1, kRigStatusWidth + 1);

// The blue body under the title bar, and the two frames on it.
inline constexpr Rect kBody{2, 2, 80, 22};
inline constexpr Rect kScoreFrame{23, 2, 54, 12};
inline constexpr Rect kLogFrame{2, 12, 54, 22};  // its top line overwrites the score frame's bottom

// Left of the score frame: QSOs per multiplier and the rate.
inline constexpr Rect kQsosPerMult{14, 2, 18, 2};
inline constexpr Place kQsosPerMultLabel{19, 2};  // "QSOs"
inline constexpr Place kPerMultLabel{15, 3};      // "per Mult"
inline constexpr Place kRateLabel{3, 4};
inline constexpr Rect kRateValue{9, 4, 12, 4};
inline constexpr Place kWritelogLabel{6, 7};
inline constexpr Rect kRateAxis{4, 11, 22, 11};
// The bar of ten-minute block 1..6: two columns, rows 5-11, drawn from row 11 up.
constexpr Rect RateBar(int block) { return {3 * block + 2, 5, 3 * block + 3, 11}; }

// The score frame: headings, band labels, one row per band, the totals.
inline constexpr Place kScoreHeading{25, 3};
inline constexpr Place kScoreModeHeading{32, 4};
inline constexpr int kBandLabelColumn = 25;
constexpr Place BandLabel(int band) { return {kBandLabelColumn, 4 + band}; }
inline constexpr Rect kScoreRows{29, 5, 53, 11};   // band b on its row b
inline constexpr Rect kTotalLabel{24, 11, 29, 11};  // "TOTAL"
inline constexpr Rect kScoreTotals{30, 11, 54, 11};
// Widths of QSOs CW, QSOs SSB, points, DXCC and oblasts, each followed by a
// blank: 25 cells fill a band row; the totals are one narrower, as a full
// row in their window would scroll it.
inline constexpr std::array<size_t, 5> kScoreColumns = {5, 5, 6, 4, 4};
inline constexpr std::array<size_t, 5> kTotalsColumns = {4, 5, 6, 4, 4};

// A PC's two rows in the station panel, each cut one short of the panel's
// width (its last cell is never written: on the panel's last row it would
// scroll it). First row: a mark, the PC's name, its operator, when heard;
// second row: band, mode, frequency in kHz, RUN or S&P, QSOs in 10/60 min.
namespace station_panel {
inline constexpr size_t kMark = 1, kName = 8, kOperator = 10, kHeard = 4;
inline constexpr size_t kBand = 3, kMode = 3, kKhz = 5, kRun = 3, kQsos = 7;
}  // namespace station_panel

// The log frame: heading, own call on the frame line, the last seven QSOs.
inline constexpr Place kLogHeading{4, 13};
// The heading's row inside the frame, where the log editor says why it refuses a line.
inline constexpr Rect kLogHeadingRow{4, 13, 53, 13};
inline constexpr Place kLogTitle{7, 12};
inline constexpr Rect kRecentQsos{4, 14, 53, 20};
// The recent-QSO rows with the column left of them, where the log editor
// and the rewrite draw.
inline constexpr Rect kQsoRows{3, 14, 53, 20};
inline constexpr Rect kQsoRowMarks{3, 14, 3, 20};
// The CW going out, on the frame's bottom line under the entry line: cells
// 4..52 hold the text, the window's last cell is never written (a full
// one-row window would scroll).
inline constexpr Rect kKeyedText{4, 22, 53, 22};
inline constexpr int kKeyedTextWidth = 49;

// Row 21: the entry line.
inline constexpr Rect kEntryLine{3, kEntryRow, 53, kEntryRow};
inline constexpr Rect kBandLabel{4, kEntryRow, 7, kEntryRow};
inline constexpr Rect kModeLabel{8, kEntryRow, 11, kEntryRow};
inline constexpr Rect kHourWindow = Cells(kHourLeft, kEntryRow, kHourWidth);
inline constexpr Rect kMinuteWindow = Cells(kMinuteLeft, kEntryRow, kMinuteWidth);
inline constexpr Rect kSecondWindow = Cells(kSecondLeft, kEntryRow, kSecondWidth);
inline constexpr Rect kMinuteDigits = Cells(kMinuteLeft, kEntryRow, 2);
inline constexpr Rect kCallWindow = RowSpan(kCallLeft, kCallRight, kEntryRow);
inline constexpr Rect kCallText = RowSpan(kCallLeft, kCallRight - 1, kEntryRow);  // without the cursor column
inline constexpr Rect kSentWindow{33, kEntryRow, 37, kEntryRow};
inline constexpr Rect kRcvdWindow = RowSpan(kRcvdLeft, kRcvdRight, kEntryRow);
inline constexpr Rect kDupeWindow{44, kEntryRow, 53, kEntryRow};   // " DUPE " and "CALL?"
inline constexpr Rect kCallQuery{47, kEntryRow, 52, kEntryRow};    // "CALL?"
// "not logged" fills the dupe window's ten cells; the window reaches into the
// frame's column, never written, so that the tenth cell does not scroll it.
inline constexpr Rect kNotLogged{44, kEntryRow, 54, kEntryRow};
inline constexpr Rect kRcvdToLineEnd = RowSpan(kRcvdLeft, kDupeWindow.x2, kEntryRow);
inline constexpr Rect kRcvdThroughDupe = RowSpan(kRcvdLeft, 50, kEntryRow);  // Alt+W while sending
// The date prompt of WRITELOG, on the status side of row 21.
inline constexpr Rect kDateLabel{57, kEntryRow, 64, kEntryRow};
inline constexpr Rect kDateValue{65, kEntryRow, 77, kEntryRow};
inline constexpr Rect kDatePrompt = RowSpan(kDateLabel.x1, kDateValue.x2, kEntryRow);

// Columns 55-80 of rows 1-20: the right-hand column.
inline constexpr Rect kRightColumn{55, 1, 80, 20};
inline constexpr Rect kHelpKeyLine{55, 1, 80, 1};     // "Alt+H = HELP" over the panel
inline constexpr Rect kHelpHeader{56, 1, 80, 1};      // the help panel's paging keys
inline constexpr Rect kRightPanel{55, 2, 80, 18};     // help panel, check lists
inline constexpr Rect kOblastWindow{55, 2, 80, 14};
inline constexpr Rect kUnderOblasts{55, 15, 80, 19};  // cleared when the oblasts replace help
inline constexpr Rect kNeededMults{55, 19, 80, 20};   // needed multipliers, dupe's QSO, radio notices
// The station panel: its column heads on the title row, two rows per PC under them.
inline constexpr Rect kStationPanelHeader = kHelpHeader;
inline constexpr Rect kStationPanel = kRightPanel;
inline constexpr int kStationPanelRowsPerPc = 2;
// The partial-check area: from the list's first row to row 20.
constexpr Rect CheckArea(int top) { return {55, top, 80, kNeededMults.y2}; }
// The check-call list (Alt+D): under the list's first row, to row 18.
constexpr Rect CheckCallArea(int list_top) { return {55, list_top + 1, 80, kRightPanel.y2}; }
// One call of the partial-check list: columns of 11 cells, 14 apart, from column 56.
inline constexpr int kCheckListLeft = 56, kCheckListPitch = 14, kCheckListWidth = 11;
constexpr Rect CheckListCell(int column, int row) {
  return Cells(kCheckListLeft + kCheckListPitch * column, row, kCheckListWidth);
}
// The oblast window's codes, relative to it: eight columns of twelve, three apart.
inline constexpr int kOblastsPerColumn = 12;
constexpr Place OblastCell(int i) { return {(i / kOblastsPerColumn) * 3 + 3, (i % kOblastsPerColumn) + 2}; }

// Rows 21-22 right of the entry line: the status lines.
inline constexpr Rect kHintLine{55, 21, 80, 21};     // " Ctrl+C for "needed mult:"
inline constexpr Rect kStatusRows{55, 21, 79, 22};
inline constexpr Rect kStatusLine{55, 21, 79, 21};   // the digit dialogs, the half-baud note
inline constexpr Rect kStatusDialog{56, 21, 79, 21};  // the keyer's one-line dialogs
inline constexpr Rect kDigitValue{69, 21, 70, 21};   // Send "0"/"1"/"9" as
inline constexpr Rect kPttDelayValue{70, 21, 72, 21};
inline constexpr Rect kAutoCqPauseValue{72, 21, 73, 21};
inline constexpr Rect kNeededMultMark{80, 21, 80, 22};  // the Ctrl+C arrow
inline constexpr Rect kStatusNotice{55, 22, 79, 22};    // "Worked-call list full"
inline constexpr Place kSenderLabel{55, 22};
inline constexpr Rect kSpeedLabel{73, 22, 80, 22};
inline constexpr Rect kSpeedValue{73, 22, 75, 22};

// Rows 23-25: the function-key bar and the keyer's indicators in its box.
inline constexpr Rect kFunctionKeyRows{1, 23, 80, 25};
inline constexpr int kFunctionKeyBoxWidth = 7;  // a neighbour's box overwrites the last column
inline constexpr int kFunctionKeyInner = 4;
constexpr Rect FunctionKeyBox(int x) { return {x, 23, x + kFunctionKeyBoxWidth - 1, 25}; }
inline constexpr Place kKeyName{2, 1};   // relative to the key's box, on its top line
inline constexpr Place kKeyLabel{2, 2};
inline constexpr Rect kIndicatorBox{65, 23, 78, 25};
inline constexpr int kIndicatorInner = 8;
inline constexpr Place kAutoLabel{59, 24};       // on the F10 label
inline constexpr Place kCqLabel{67, 24};         // "  CQ  " or "Search"
inline constexpr Place kF11Label{75, 24};
inline constexpr Place kEnterStyleLabel{70, 25};  // "ZOTA" or "BRIK"

// The quit question on the log frame's bottom line, and what follows a yes.
inline constexpr Rect kQuitPrompt{9, 22, 47, 22};
inline constexpr Rect kQuitPromptLine{9, 22, 57, 22};  // the frame line drawn back over it
inline constexpr int kQuitFrameRun = 45;
inline constexpr int kFarewellColumns = 40, kFarewellRows = 20;
inline constexpr Rect kResultsLine{1, 21, 80, 21};
inline constexpr Place kResultsText{31, 1};  // relative to the line

// The log editor's and the rewrite's drawing in the recent-QSO rows.
inline constexpr int kEditorLineLeft = 4, kEditorTextRight = 42;
constexpr Rect EditorText(int row) { return RowSpan(kEditorLineLeft, kEditorTextRight, row); }
constexpr Rect EditorLine(int row) { return RowSpan(kEditorLineLeft, kQsoRows.x2, row); }
// The refusal to edit, relative to the rows: three rows of reason, then the key.
inline constexpr int kRefusalColumn = 2;
inline constexpr int kRefusalFirstRow = 2, kRefusalKeyRow = 6;
inline constexpr Place kRewriteLabel{15, 3};  // relative to the rows
inline constexpr Place kRewriteCount{30, 3};

// The log replay at start-up: "Reading log:", its count counting on row 14.
inline constexpr Rect kReplayLabel{16, 14, 38, 14};
inline constexpr Rect kReplayCount{29, 14, 33, 15};

// The CW message editor over the right-hand column; the rest relative to it.
inline constexpr Rect kMessageEditor = kRightColumn;
inline constexpr Rect kMessageFrame{1, 2, 26, 18};
inline constexpr int kMessageHintRow = 19;  // two rows of placeholders
inline constexpr int kMessageKeyColumn = 3, kMessageFirstRow = 3;  // "F1" .. "F10" on rows 3-12
inline constexpr int kMessageLowerKeyColumn = 2, kMessageLowerFirstRow = 13;
inline constexpr Rect kMessageTexts{61, 4, 79, 18};  // slots 2-14 on its rows 1-13
inline constexpr int kMessageInsRow = 14;           // "= F5 + F2", relative to the texts
constexpr Rect MessageLine(int line) { return RowSpan(kMessageTexts.x1, kMessageTexts.x2, line + 2); }

// Talk between the station's PCs: the one-line editor on the log frame's
// bottom line (the entry line above it stays as it is; the row's last cell is
// never written), and the last messages over the top of the screen, a title
// row and up to two rows for each of ten messages.
inline constexpr Rect kTalkLine{1, 22, 80, 22};
inline constexpr int kTalkLineWidth = 79;
inline constexpr Rect kTalkHistory{1, 1, 80, 21};

// Notices over the middle of the screen; rows relative to the box.
inline constexpr Rect kPortNotice{12, 9, 69, 16};
inline constexpr int kPortNoticeColumn = 2, kPortNoticeWidth = 56;
inline constexpr int kPortReasonFirstRow = 2, kPortReasonLastRow = 4;
inline constexpr int kPortNoticeOffRow = 6, kPortNoticeKeyRow = 7;
inline constexpr Rect kMessagesNotice{42, 5, 72, 8};       // Texts.lst not found
inline constexpr Rect kMessagesNoticeClear{40, 5, 72, 8};  // cleared a little wider

}  // namespace area

// ---- start-up screens ---------------------------------------------------------

namespace setup_area {

inline constexpr Rect kMemoryNotice{28, 10, 54, 14};
inline constexpr Rect kStartNotices{3, 16, 78, 21};  // under the memory notice, until the first key
inline constexpr Rect kDxccNotice{40, 5, 72, 10};
inline constexpr Rect kStationsNotice{17, 9, 60, 9};
inline constexpr Rect kLogNotFound{16, 6, 54, 6};
inline constexpr Rect kLogNotFoundKeys{16, 7, 79, 7};  // the keys that answer it
inline constexpr Rect kSentLabel{5, 14, 38, 14};
inline constexpr Rect kSentField{15, 14, 20, 14};
inline constexpr Rect kSentInput{16, 14, 20, 14};
inline constexpr Rect kGreeting{53, 22, 80, 25};

// The setup form: one row per question, the answer from column 15.
inline constexpr int kAnswerLeft = 15;
inline constexpr int kAcceptedRight = 62;
inline constexpr int kPreviousHintColumn = 33;  // "CTRL+ENTER for previous setup"
inline constexpr int kStationRow = 5, kEntryRow = 6, kNameRow = 7, kEmailRow = 8, kAddressRow = 9;
inline constexpr int kLoggingRow = 12, kCwPortRow = 13;
inline constexpr Place kStationLabel{5, kStationRow};
inline constexpr int kCallFieldRight = 28;
inline constexpr Rect kEntryLabel{7, kEntryRow, 14, kEntryRow + 1};
inline constexpr int kCategoryRight = 27;
inline constexpr Rect kCategoryList{kAnswerLeft, kEntryRow + 1, kCategoryRight, 21};
inline constexpr Place kNameLabel{8, kNameRow};
inline constexpr int kNameHintRow = 12;
inline constexpr int kTextFieldRight = 60;
inline constexpr Rect kNameBackClear{8, kEntryRow, 62, 12};
inline constexpr Place kEmailLabel{6, kEmailRow};
inline constexpr Rect kAddressLabel{5, kAddressRow, 14, kAddressRow};
inline constexpr Rect kAddressLines{kAnswerLeft, kAddressRow, 80, kAddressRow + 2};
inline constexpr Rect kAddressShown{kAnswerLeft, kAddressRow, 80, kAddressRow + 3};
inline constexpr int kAddressFieldLeft = 16;
inline constexpr Rect kLoggingLabel{5, kLoggingRow, 14, kLoggingRow + 1};
inline constexpr int kLoggingChoiceRight = 25;
inline constexpr Rect kLoggingClear{1, kLoggingRow + 1, 25, kLoggingRow + 1};
inline constexpr Rect kLoggingShown{kAnswerLeft, kLoggingRow, 26, kLoggingRow};
inline constexpr Rect kCwPortLabel{5, kCwPortRow, 13, kCwPortRow + 1};
inline constexpr int kCwPortChoiceRight = 20;
inline constexpr Rect kCwPortClear{5, kCwPortRow + 1, 20, 19};
inline constexpr Rect kCwPortShown{kAnswerLeft, kCwPortRow, 20, kCwPortRow};
inline constexpr Rect kPreviousHintClear{33, 12, 62, 12};
// The arrows under a list's label, relative to the label's window.
inline constexpr Place kEntryArrows{1, 2}, kLoggingArrows{4, 2}, kCwPortArrows{1, 2};

}  // namespace setup_area

// ---- colours by role ------------------------------------------------------------

namespace role {

// The operating screen's normal colours, restored after every status item:
// the entry line and most text.
inline constexpr int kEntryText = kBlue;
inline constexpr int kEntryBackground = kLightGray;

inline constexpr int kScreenText = kLightGray;  // a cleared screen
inline constexpr int kScreenBackground = kBlack;

// Title bar, colour block and frames.
inline constexpr int kTitle = kCyan;
inline constexpr int kTitleBackground = kBlack;
inline constexpr int kHelpKey = kLightGray;
inline constexpr std::array<int, 3> kColourBlockRows = {kWhite, kLightBlue, kLightRed};
inline constexpr int kBody = kBlue;  // background of the frames and most displays
inline constexpr int kFrame = kLightGray;
inline constexpr int kKeyedText = kYellow;  // the CW going out, on the frame line
inline constexpr int kBodyText = kLightGray;
inline constexpr int kWritelogLabel = kWhite;

// Score table: the current band in the entry line's colours, the others in body colours.
inline constexpr int kRateBarCurrent = kBrown;
inline constexpr int kRateBarPast = kLightGray;

// The call being typed.
inline constexpr int kDupe = kYellow;
inline constexpr int kDupeBackground = kRed;
inline constexpr int kDupeQso = kWhite;       // the earlier QSO under " Mc  MD  UT   Sent Rcvd"
inline constexpr int kCallQuery = kRed;       // "CALL?"
inline constexpr int kNotLogged = kRed;       // "not logged": a TU stopped by Esc
inline constexpr int kWorkedCall = kLightRed;  // a listed call worked on this band and mode
inline constexpr int kListedCall = kLightGray;
inline constexpr int kNeededMult = kLightGreen;

// Right-hand panels.
inline constexpr int kPanelBackground = kLightGray;  // help, oblasts, message editor
inline constexpr int kHelpText = kBlack;
inline constexpr int kHelpHighlight = kRed;  // the two lines of the ENTER sending styles
inline constexpr int kHelpHeader = kYellow;
inline constexpr int kOblastWorked = kBlack;
inline constexpr int kOblastNeeded = kWhite;
inline constexpr int kOblastTitle = kBlue;
inline constexpr int kMessageFrame = kWhite;
inline constexpr int kMessageText = kBlack;
inline constexpr int kStationPc = kBlack;       // the station panel's rows
inline constexpr int kStationOwnPc = kBlue;     // this PC's
inline constexpr int kStationGonePc = kDarkGray;
inline constexpr int kStationClockOff = kRed;   // a PC whose clock is off ours

// Status lines and the function-key bar, on black.
inline constexpr int kStatusBackground = kBlack;
inline constexpr int kHint = kLightCyan;
inline constexpr int kStatusText = kBlue;  // what ShowMode clears the status lines to
inline constexpr int kDialog = kWhite;
inline constexpr int kDigitDialog = kBlack;
inline constexpr int kHalfBaudNote = kCyan;       // after a digit dialog
inline constexpr int kHalfBaudNoteDim = kLightGray;  // after the other dialogs
inline constexpr int kSpeed = kCyan;
inline constexpr int kSpeedEdit = kLightCyan;
inline constexpr int kSentEdit = kRed;  // the sent number while it is edited
inline constexpr int kFunctionKeys = kCyan;
inline constexpr int kBottomRows = kLightGray;  // what ShowMode clears the bar to
inline constexpr int kLabelOn = kWhite;    // AUTO running, CQ, the ENTER style, the keyboard sender
inline constexpr int kLabelOff = kCyan;    // AUTO idle, the function-key sender
inline constexpr int kLabelDim = kLightGray;  // "Search", "F11"
inline constexpr int kSendingSign = kYellow;  // the sender label while CW goes out
inline constexpr int kSendingSignBackground = kRed;
inline constexpr int kStatusWarning = kLightRed;  // "Worked-call list full"

// The radio's status field, on black.
inline constexpr int kRigWaiting = kLightGray;
inline constexpr int kRigFault = kLightRed;
inline constexpr int kRigOutsideBands = kYellow;
inline constexpr int kRigFollowed = kLightGreen;

// Talk: the editor and the last messages in the panels' colours, the
// addressee and the history's title marked.
inline constexpr int kTalkText = kBlack;
inline constexpr int kTalkBackground = kLightGray;
inline constexpr int kTalkTarget = kRed;
inline constexpr int kTalkTitle = kYellow;
inline constexpr int kTalkTitleBackground = kBlack;

// Notices and prompts that need an answer: white on red.
inline constexpr int kNotice = kWhite;
inline constexpr int kNoticeBackground = kRed;
inline constexpr int kNoticeDetail = kYellow;  // the reason in a notice
// A missing file at start-up: yellow on black.
inline constexpr int kFileNotice = kYellow;

// The log editor's rows; the quit question's frame line; the farewell.
inline constexpr int kEditorText = kBlack;
inline constexpr int kEditorBackground = kLightGray;
inline constexpr int kFarewell = kLightCyan;

// Setup screens.
inline constexpr int kSetupLabel = kLightGray;
inline constexpr int kSetupAccepted = kWhite;
inline constexpr int kFieldText = kBlack;  // a field or list choice being edited
inline constexpr int kFieldBackground = kLightGray;

}  // namespace role

// ---- the function-key bar -------------------------------------------------------

struct FunctionKeyLabel {
  int x;  // left column of the key's box
  std::string_view name;
  std::string_view label;
};
inline constexpr std::array<FunctionKeyLabel, 11> kFunctionKeyLabels = {{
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

}  // namespace kolvarn
