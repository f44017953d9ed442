// The entry line and the key dispatcher, driven by typed keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/key_tables.h"
#include "core/dispatch.h"
#include "core/entry_line.h"
#include "display/entry_fields.h"
#include "keyer/morse.h"
#include "platform/keys.h"
#include "contest_fixture.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn {
namespace {

using testing::Key;
using testing::Scenario;
using testing::SummaryLineOf;

// One typed key: a character or an extended key, so key lists read as typed.
struct K {
  // Both constructors are implicit, so one brace list can mix control codes, characters and
  // extended keys: {9, 'M', Ext(key::kHome)} is Tab, M, Home. Control keys are written by their
  // codes in these lists: 8 is Backspace, 9 Tab, 13 Enter, 27 Esc.
  K(int plain) : key{static_cast<uint8_t>(plain)} {}  // NOLINT(google-explicit-constructor)
  K(Key k) : key(k) {}                                 // NOLINT(google-explicit-constructor)
  Key key;
};

Key Ext(uint8_t scan) { return Key::Ext(scan); }

// Keys handed to DispatchKey one by one on a fresh program in OPERATING, CW,
// with the entry line as a test sets it up.
class EntryKeys : public Scenario {
 protected:
  EntryKeys() {
    // DispatchAll dispatches nothing unless the state is kEditing, so it has to be set before any
    // key. Tests that replace the entry with EntryLine{} and need the prediction set RcvdAutoFill
    // again afterwards, because the replacement discards the value given here.
    program.op.LoopState = kEditing;
    program.entry.RcvdAutoFill = true;
  }

  // This only puts the keys in the fake keyboard. Nothing acts on them until DispatchAll or
  // DispatchKey runs, and keys left over when a turn ends stay queued for the next dispatch.
  void Keys(const std::vector<K>& keys) {
    for (const K& k : keys) fake.Press(k.key);
  }

  // Dispatches until the script is used up or a key ends the loop turn.
  void DispatchAll() {
    while (fake.PendingKeys() > 0 && program.op.LoopState == kEditing) DispatchKey(program);
  }

  // A call as typed; the prediction comes from analysing it (R1ANA: AN).
  void SetCall(const std::string& call) {
    // The call is stored without going through the dispatcher. The cursor counts from 1 and stands
    // one past the last character, so "DL1ABC" gives 7. Clearing Analysis keeps the result for an
    // earlier call from passing as the prediction for this one, and the redraw brings the screen
    // into step with the new text.
    program.entry.Call = call;
    program.entry.Cursor = static_cast<uint8_t>(call.size() + 1);
    program.contest.Analysis = CallAnalysis{};
    DrawCallField(program);
  }

  // CallShown and RcvdShown read the fake screen rather than the program's state, so a test that
  // also checks entry() notices when a field was changed but not redrawn.
  std::string CallShown() const { return fake.TextIn(area::kCallText); }
  std::string RcvdShown() const { return fake.TextIn(area::kRcvdWindow, 1, 4); }
  EntryLine& entry() { return program.entry; }
};

TEST_F(EntryKeys, CallFieldInsertsUpperCaseAndKeepsTwelveCharacters) {
  struct Case {
    const char* name;
    std::vector<K> keys;
    const char* call;
    int cursor;
  } cases[] = {
      {"lower case is upper-cased", {'u', 'a', '1', 'a', 'b', 'c'}, "UA1ABC", 7},
      {"13th character at the end is ignored",
       {'D', 'L', '1', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'X'},
       "DL1ABCDEFGHI", 13},
      {"13th character in the middle pushes the last one out",
       {'D', 'L', '1', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', Ext(key::kHome),
        Ext(key::kRight), Ext(key::kRight), 'X'},
       "DLX1ABCDEFGH", 4},
      {"Home and Del delete at the cursor", {'X', 'U', 'A', '1', Ext(key::kHome), Ext(key::kDel)},
       "UA1", 1},
      {"Backspace deletes left of the cursor",
       {'U', 'A', '1', 'A', Ext(key::kLeft), 8}, "UAA", 3},
      {"Right stops after the last character, End goes there",
       {'A', 'B', Ext(key::kHome), Ext(key::kRight), Ext(key::kRight), Ext(key::kRight), 'C',
        Ext(key::kLeft), Ext(key::kLeft), Ext(key::kLeft), Ext(key::kLeft), Ext(key::kEnd), 'D'},
       "ABCD", 5},
      {"slash, digits and question mark are typed; other signs are not",
       {'R', '?', '1', '/', 'P', ':', ';', '<', '>', '@', '{', '.'}, "R?1/P", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty, redrawn field, so neither text nor cursor carries over. The
    // loop state needs no reset, since none of these keys ends the turn.
    entry() = EntryLine{};
    DrawCallField(program);
    Keys(c.keys);
    DispatchAll();
    EXPECT_EQ(entry().Call, c.call);
    EXPECT_EQ(entry().Cursor, c.cursor);
    // Padding to the full twelve cells also proves that cells freed by Del or Backspace were
    // blanked.
    EXPECT_EQ(CallShown(), (std::string(c.call) + "            ").substr(0, 12));
    EXPECT_EQ(program.screen.CursorScreenY(), 21);
    // Cursor position 1 lies in screen column 20, hence 19 plus the cursor.
    EXPECT_EQ(program.screen.CursorScreenX(), 19 + c.cursor);
  }
}

TEST_F(EntryKeys, ReceivedFieldTakesFourAndBackspaceAtItsStartReturnsToTheCall) {
  SetCall("DL1ABC");
  // Tab moves to the received field, which stays empty because DL1ABC is a foreign call with no
  // oblast to predict. The 5 is then dropped as a fifth character.
  Keys({9, '1', '2', '3', '4', '5'});
  DispatchAll();
  EXPECT_EQ(entry().ActiveField, 2);
  EXPECT_EQ(entry().Rcvd, "1234");
  EXPECT_EQ(RcvdShown(), "1234");
  EXPECT_FALSE(entry().RcvdAutoFill) << "typing in the received field keeps the prediction out";

  // Four Backspaces remove the four characters one at a time. The last of them leaves the cursor
  // at 1 but does not yet leave the field; that takes one more press on the empty field.
  Keys({8, 8, 8, 8});
  DispatchAll();
  EXPECT_EQ(entry().Rcvd, "");
  EXPECT_EQ(entry().ActiveField, 2);
  EXPECT_EQ(entry().Cursor, 1);

  Keys({8});
  DispatchAll();
  EXPECT_EQ(entry().ActiveField, 1);
  EXPECT_EQ(entry().Cursor, 7) << "after the call's last character";
  // Going back this way lifts the block that typing had set, so a later Tab may fill the field
  // again.
  EXPECT_TRUE(entry().RcvdAutoFill);
  EXPECT_EQ(program.screen.CursorScreenX(), 26);
}

// In the "MA" case Tab fills AN, two Backspaces remove it and typing MA turns autofill off, so the
// next two Tabs go to the call and back without touching MA. With Home and Backspace instead, the
// Backspace at position 1 returns to the call and turns autofill on again, and the following Tab
// overwrites MA with AN.
TEST_F(EntryKeys, TabFillsThePredictionOnlyWhileAutoFillAllows) {
  struct Case {
    const char* name;
    std::vector<K> keys;
    const char* rcvd;
  } cases[] = {
      {"Tab fills an untouched field", {9}, "AN"},
      {"blank does the same", {' '}, "AN"},
      {"leaving and coming back keeps the prediction", {9, 9, 9}, "AN"},
      {"typed exchange is not replaced", {9, 8, 8, 'M', 'A', 9, 9}, "MA"},
      {"Backspace at the field start makes it fillable again",
       {9, 8, 8, 'M', 'A', Ext(key::kHome), 8, 9}, "AN"},
      {"Esc in the received field keeps it empty", {9, 27, 9, 9}, ""},
      {"F12 switches without analysing or filling", {Ext(key::kF12)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: replacing the entry would wipe a flag or call set before it. SetCall also
    // drops the previous analysis, so the prediction has to come from this case's own keys.
    entry() = EntryLine{};
    entry().RcvdAutoFill = true;
    SetCall("R1ANA");
    Keys(c.keys);
    DispatchAll();
    EXPECT_EQ(entry().Rcvd, c.rcvd);
    EXPECT_EQ(RcvdShown(), (std::string(c.rcvd) + "    ").substr(0, 4));
  }
}

TEST_F(EntryKeys, InsMovesToTheReceivedFieldAndFillsItOnce) {
  SetCall("R1ANA");
  Keys({Ext(key::kIns)});
  DispatchAll();
  EXPECT_EQ(entry().ActiveField, 2);
  EXPECT_EQ(entry().Rcvd, "AN");
  EXPECT_EQ(entry().Cursor, 3);
  // With the flag off after the fill, later field changes leave the received text as it is.
  EXPECT_FALSE(entry().RcvdAutoFill);
  EXPECT_EQ(entry().EnterCount, 1) << "the call-and-number message counts as sent";

  entry() = EntryLine{};
  entry().RcvdAutoFill = true;
  SetCall("R1");
  Keys({Ext(key::kIns)});
  DispatchAll();
  EXPECT_EQ(entry().ActiveField, 1) << "a call under three characters stays in the call field";
  EXPECT_EQ(entry().Rcvd, "");
}

// A stepped number is written with at least three digits, so "9" becomes "010" and "98" becomes
// "099". Text that is not a plain number, such as "MA" or "1?", is left alone, and so is an empty
// field.
TEST_F(EntryKeys, AltIStepsAReceivedNumber) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"9", "010"}, {"099", "100"}, {"0", "001"},   {"98", "099"},
      {"9999", "9999"},  // 10000 does not fit: the field keeps its number
      {"MA", "MA"},     {"", ""},   {"1?", "1?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    entry() = EntryLine{};
    entry().RcvdAutoFill = true;
    entry().ActiveField = 2;
    entry().Rcvd = c.before;
    entry().Cursor = 1;
    // The starting text is drawn first because the cases that change nothing are checked on the
    // screen too.
    DrawRcvdField(program);
    // The fake keeps the tones of all cases in one list, so each case compares against the count
    // before its own key.
    const size_t tones = fake.Tones().size();
    Keys({Ext(key::kAltI)});
    DispatchAll();
    EXPECT_EQ(entry().Rcvd, c.after);
    EXPECT_EQ(RcvdShown(), (std::string(c.after) + "    ").substr(0, 4));
    const bool stepped = std::string(c.before) != c.after;
    // A stepped number counts as the operator's own entry and turns autofill off; a field left
    // unchanged keeps the flag as it was.
    EXPECT_EQ(entry().RcvdAutoFill, !stepped);
    // After a step the cursor goes behind the new text, for example to 4 for "010". Without a step
    // it stays at the 1 set above.
    EXPECT_EQ(entry().Cursor, stepped ? std::string(c.after).size() + 1 : 1);
    // Only the number that cannot grow is answered, by the short beep.
    const bool refused = std::string(c.before) == "9999";
    // A refusal adds two tone entries, the first of which is the 770 Hz start of the beep.
    ASSERT_EQ(fake.Tones().size(), tones + (refused ? 2 : 0));
    if (refused) {
      EXPECT_EQ(fake.Tones()[tones].hz, 770u);
    }
  }
}

TEST_F(EntryKeys, EscEmptiesOnlyTheActiveField) {
  SetCall("DL1ABC");
  entry().Rcvd = "12";
  DrawRcvdField(program);
  Keys({27});
  DispatchAll();
  EXPECT_EQ(entry().Call, "");
  EXPECT_EQ(entry().Rcvd, "12");
  EXPECT_EQ(CallShown(), std::string(12, ' '));
  EXPECT_EQ(entry().Cursor, 1);

  // The call is put back and the received field made active by hand, so the second Esc meets two
  // filled fields again and must pick the other one.
  entry().Call = "DL1ABC";
  entry().ActiveField = 2;
  entry().Cursor = 3;
  Keys({27});
  DispatchAll();
  EXPECT_EQ(entry().Call, "DL1ABC");
  EXPECT_EQ(entry().Rcvd, "");
  EXPECT_EQ(RcvdShown(), "    ");
  // Esc here also blocks the prediction; otherwise the next Tab back into the field would refill
  // what was just emptied.
  EXPECT_FALSE(entry().RcvdAutoFill);
}

TEST_F(EntryKeys, AltWEmptiesBothFieldsAndStartsOver) {
  SetCall("DL1ABC");
  Keys({9, '5', '7'});
  DispatchAll();
  // A value other than 0 is needed for the reset below to be visible.
  entry().EnterCount = 2;
  Keys({Ext(key::kAltW)});
  DispatchAll();
  EXPECT_EQ(entry().Call, "");
  EXPECT_EQ(entry().Rcvd, "");
  EXPECT_EQ(entry().ActiveField, 1);
  EXPECT_EQ(entry().Cursor, 1);
  EXPECT_TRUE(entry().RcvdAutoFill);
  EXPECT_EQ(entry().EnterCount, 0);
  // Columns 20 to 53 of the entry row take in the call, the received field at 38, the DUPE mark at
  // 44 and the CALL? mark at 47.
  EXPECT_EQ(fake.TextAt(20, 21, 34), std::string(34, ' '));
}

// The key goes to the field that is still empty, and to the call if both are. The case with both
// filled ends the turn instead and stands in the table of logging keys below.
TEST_F(EntryKeys, CtrlEnterMovesBetweenFieldsByWhatIsFilled) {
  struct Case {
    const char* call;
    const char* rcvd;
    int field;
    int cursor;
  } cases[] = {
      {"DL1ABC", "", 2, 1},
      {"", "057", 1, 1},
      {"", "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + "|" + c.rcvd);
    entry() = EntryLine{};
    entry().Call = c.call;
    entry().Rcvd = c.rcvd;
    Keys({key::kCtrlEnter});
    DispatchAll();
    EXPECT_EQ(entry().ActiveField, c.field);
    EXPECT_EQ(entry().Cursor, c.cursor);
    EXPECT_EQ(program.op.LoopState, kEditing);
  }
}

// The checks stop at the loop state: kLog means the entry was accepted for logging. What then
// lands in the log is checked by the EntryLoop tests. The received text is compared as well,
// because a home call alone has to be completed before it can be accepted, so "" becomes "AN" for
// R1ANA.
TEST_F(EntryKeys, LoggingKeysNeedAValidCallAndBothFields) {
  struct Case {
    const char* name;
    const char* call;
    const char* rcvd;
    const char* rcvd_after;
    std::vector<K> keys;
    bool autofill;
    bool logs;
  } cases[] = {
      {"+ logs a complete entry", "DL1ABC", "057", "057", {'+'}, true, true},
      {"= logs a complete entry", "DL1ABC", "057", "057", {'='}, true, true},
      {"+ completes a home call from the prediction", "R1ANA", "", "AN", {'+'}, true, true},
      {"= completes a home call from the prediction", "R1ANA", "", "AN", {'='}, true, true},
      {"+ with a foreign call alone logs nothing", "DL1ABC", "", "", {'+'}, true, false},
      {"+ does not fill while autofill is off", "R1ANA", "", "", {'+'}, false, false},
      {"- logs like +", "DL1ABC", "057", "057", {'-'}, true, true},
      {"_ logs like -", "DL1ABC", "057", "057", {'_'}, true, true},
      {"+ refuses a call without a digit", "DLABC", "057", "057", {'+'}, true, false},
      {"F12 logs a complete entry", "DL1ABC", "057", "057", {Ext(key::kF12)}, true, true},
      {"F12 refuses a call without a letter", "123", "057", "057", {Ext(key::kF12)}, true, false},
      {"Ctrl+Enter logs a complete entry", "DL1ABC", "057", "057", {key::kCtrlEnter}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that logs leaves kLog behind, and DispatchAll would then read no key in the next
    // case.
    program.op.LoopState = kEditing;
    entry() = EntryLine{};
    entry().RcvdAutoFill = c.autofill;
    SetCall(c.call);
    entry().Rcvd = c.rcvd;
    Keys(c.keys);
    DispatchAll();
    EXPECT_EQ(program.op.LoopState, c.logs ? kLog : kEditing);
    EXPECT_EQ(entry().Rcvd, c.rcvd_after);
  }
}

TEST_F(EntryKeys, CallQuestionMarkShowsOnlyForKeysThatCheckTheCallFirst) {
  SetCall("DLABC");
  Keys({Ext(key::kF12)});
  DispatchAll();
  EXPECT_EQ(fake.TextAt(47, 21, 5), "     ") << "F12 with the call alone switches fields";
  // The first F12 left the received field active, so this one goes back to the call before + is
  // tried.
  Keys({Ext(key::kF12), '+'});
  DispatchAll();
  EXPECT_EQ(fake.TextAt(47, 21, 5), "CALL?") << "+ checks the call even when it is alone";
}

TEST_F(EntryKeys, QueuedCommandsAreServedBeforeTheNextKey) {
  // A queued "+" completes a lone home call from the prediction even with
  // autofill off, and the turn ends without reading a key.
  SetCall("R1ANA");
  entry().RcvdAutoFill = false;
  program.keyer.PendingCommand = 11;
  fake.Pause(5000);  // typed well after the queued message has gone out
  Keys({'X'});
  // One call serves the queued command and then stops, because the command ended the turn. The X
  // stays in the keyboard and is read by the next DispatchKey below.
  DispatchKey(program);
  EXPECT_EQ(program.keyer.PendingCommand, 0);
  EXPECT_EQ(entry().Rcvd, "AN");
  EXPECT_EQ(program.op.LoopState, kLog);
  EXPECT_EQ(fake.PendingKeys(), 1u) << "no key is read once the turn has ended";

  // Other commands are sent and the key is read as usual.
  program.op.LoopState = kEditing;
  // Only the entry is replaced; the X typed earlier is still waiting.
  entry() = EntryLine{};
  program.keyer.PendingCommand = 5;
  DispatchKey(program);
  EXPECT_EQ(program.keyer.PendingCommand, 0);
  EXPECT_EQ(entry().Call, "X");

  // In SSB nothing is sent, and the queue is left alone.
  program.setup.Mode = kSsb;
  program.keyer.PendingCommand = 5;
  fake.Pause(5000);
  Keys({'Y'});
  DispatchKey(program);
  EXPECT_EQ(program.keyer.PendingCommand, 5);
  // The entry was not reset after the X, so the Y is added behind it.
  EXPECT_EQ(entry().Call, "XY");
}

// Keys that share a function queue the same command: + and = give 11, - and _ give 12. Enter gives
// 20, which has no typed counterpart in this table.
TEST_F(EntryKeys, KeysTypedWhileSendingOnlyQueue) {
  // While sending, the sending keys must only queue, Esc must only stop.
  struct Case {
    uint8_t key;
    uint8_t queued;
  } cases[] = {{13, 20}, {'+', 11}, {'=', 11}, {'-', 12}, {'_', 12},
               {'\\', 13}, {'|', 13}, {',', 14}, {'"', 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    program.keyer.PendingCommand = 0;
    // This SendingKeys() comes from the included headers; the fixture class of the same name is
    // declared only further down.
    DispatchKeyIn(SendingKeys(), program, c.key);
    EXPECT_EQ(program.keyer.PendingCommand, c.queued);
    EXPECT_EQ(program.op.LoopState, kEditing);
  }
  DispatchKeyIn(SendingKeys(), program, key::kEsc);
  EXPECT_TRUE(program.keyer.StopSending);
  ASSERT_FALSE(fake.Tones().empty());
  EXPECT_EQ(fake.Tones().back().hz, 0u) << "Esc silences the sidetone at once";
}

TEST_F(EntryKeys, WaitingForAKeyKeepsTheClockGoingAndServesTheKeyAtOnce) {
  fake.Pause(2010);
  Keys({'A'});
  DispatchKey(program);
  EXPECT_EQ(entry().Call, "A");
  EXPECT_EQ(fake.NowUs(), 2'010'000u) << "the key is served the moment it is typed";
  // The clock is read in three pairs, skipping the separators in columns 13 and 16. After 2010 ms
  // it shows 12:00:02, the odd 10 ms not counting.
  EXPECT_EQ(fake.TextAt(11, 21, 2) + fake.TextAt(14, 21, 2) + fake.TextAt(17, 21, 2), "120002");
}

TEST_F(EntryKeys, HelpPanelPagesOnlyWhileShown) {
  // With the panel hidden the page keys must not move the scroll position unseen, or the panel
  // would later open somewhere other than at its top.
  Keys({Ext(key::kPgDn), Ext(key::kPgUp), Ext(key::kPgDn)});
  DispatchAll();
  EXPECT_FALSE(program.help.HelpVisible);
  EXPECT_EQ(program.help.HelpScroll, 0);
  EXPECT_EQ(fake.TextIn(area::kHelpHeader, 1, 4), "    ");

  Keys({Ext(key::kAltH), Ext(key::kPgDn)});
  DispatchAll();
  EXPECT_TRUE(program.help.HelpVisible);
  // One PgDn from the top moves the panel by 17.
  EXPECT_EQ(program.help.HelpScroll, 17);
  EXPECT_EQ(fake.TextIn(area::kHelpHeader, 1, 4), "PgUp");

  Keys({Ext(key::kAltH)});
  DispatchAll();
  EXPECT_FALSE(program.help.HelpVisible);
  EXPECT_EQ(fake.TextAt(area::kHelpKey, 12), "Alt+H = Help");
  EXPECT_EQ(fake.TextIn(area::kHelpHeader, 1, 4), "    ");
}

// Opening the window takes the next key itself, whatever its kind, within the same dispatch. The A
// is therefore not typed, the Alt+H does not open the help panel, and the B after it is the first
// key to reach the entry line.
TEST_F(EntryKeys, AltOWaitsForOneKeyThatIsNotActedOn) {
  struct Case {
    const char* name;
    K discarded;
  } cases[] = {{"plain key", 'A'}, {"extended key", Ext(key::kAltH)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Alt+O toggles the window, so without this reset the second case would close it and not wait
    // for a key.
    program.op = OperatingState{};
    program.op.LoopState = kEditing;
    entry() = EntryLine{};
    Keys({Ext(key::kAltO), c.discarded, 'B'});
    DispatchAll();
    EXPECT_EQ(entry().Call, "B");
    EXPECT_FALSE(program.help.HelpVisible);
    EXPECT_TRUE(program.op.OblastWindowShown);
    // The open window pushes the check list from row 2 to row 15 and cuts it from 17 rows to 4.
    // Top plus rows comes to 19 either way, so the lower edge stays where it is.
    EXPECT_EQ(program.op.CheckListTop, 15);
    EXPECT_EQ(program.op.CheckListCapacity, 7);
    EXPECT_EQ(program.op.CheckListRows, 4);
  }
  // The window is still open from the last case and the entry still holds its B, so this Alt+O
  // closes the window and the C follows the B.
  Keys({Ext(key::kAltO), 'C'});
  DispatchAll();
  EXPECT_FALSE(program.op.OblastWindowShown);
  EXPECT_EQ(program.op.CheckListTop, 2);
  EXPECT_EQ(program.op.CheckListCapacity, 33);
  EXPECT_EQ(program.op.CheckListRows, 17);
  EXPECT_EQ(entry().Call, "BC") << "closing the window needs no extra key";
}

TEST_F(EntryKeys, AltOOverTheHelpPanelHidesIt) {
  Keys({Ext(key::kAltH), Ext(key::kAltO), 'A'});
  DispatchAll();
  EXPECT_FALSE(program.help.HelpVisible);
  EXPECT_TRUE(program.op.OblastWindowShown);
  EXPECT_EQ(program.op.CheckListTop, 15);
  EXPECT_EQ(entry().Call, "");
}

TEST_F(EntryKeys, EscAndAltDOverTheHelpPanel) {
  Keys({Ext(key::kAltH), 'D', 'L', '1', 'A', 'B', 'C'});
  DispatchAll();
  ASSERT_TRUE(program.help.HelpVisible);
  const std::string help_row = fake.TextIn(area::kRightPanel, 4);
  // If the row were blank, the later check that Esc left it alone would prove nothing.
  ASSERT_NE(help_row, std::string(26, ' '));

  Keys({27});
  DispatchAll();
  EXPECT_EQ(entry().Call, "");
  EXPECT_EQ(fake.TextIn(area::kRightPanel, 4), help_row) << "Esc clears only rows 19-20 under the help panel";
  EXPECT_EQ(fake.BgIn(area::kNeededMults), 1);

  // Alt+D with a call in the entry replaces the help panel with that call's check list. The call
  // heads the panel, and the row that held help text must be blank rather than show its remains.
  Keys({'D', 'L', '1', 'A', 'B', 'C', Ext(key::kAltD)});
  DispatchAll();
  EXPECT_FALSE(program.help.HelpVisible);
  EXPECT_EQ(fake.TextAt(area::kHelpKey, 12), "Alt+H = Help");
  EXPECT_EQ(fake.TextIn(area::kRightPanel), " DL1ABC" + std::string(19, ' '));
  EXPECT_EQ(fake.TextIn(area::kRightPanel, 4), std::string(26, ' '));
  EXPECT_EQ(fake.BgAt(70, 10), 1);
  EXPECT_EQ(program.op.CheckListTop, 2);
}

TEST_F(EntryKeys, FlagKeys) {
  // The flag starts switched on, so the first Ctrl+C turns it off and the second brings back both
  // the flag and its mark in column 80.
  Keys({key::kCtrlC});
  DispatchAll();
  EXPECT_FALSE(program.op.NeededMultOn);
  EXPECT_EQ(fake.TextAt(80, 21, 1), " ");
  Keys({key::kCtrlC});
  DispatchAll();
  EXPECT_TRUE(program.op.NeededMultOn);
  EXPECT_EQ(fake.TextAt(80, 21, 1), "\x18");
  EXPECT_EQ(fake.FgAt(80, 21), 10);
  EXPECT_EQ(fake.BgAt(80, 21), 0);

  Keys({'*'});
  DispatchAll();
  EXPECT_TRUE(program.keyer.HalfBaud);
  EXPECT_EQ(fake.TextAt(56, 21, 17), "Half-baud sending");
  Keys({'*'});
  DispatchAll();
  EXPECT_FALSE(program.keyer.HalfBaud);
  EXPECT_EQ(fake.TextAt(56, 21, 17), std::string(17, ' '));

  Keys({key::kCtrlS});
  DispatchAll();
  EXPECT_FALSE(program.keyer.SidetoneOn);

  program.setup.Mode = kSsb;
  // Sidetone was switched off in CW just above, so a Ctrl+S that still worked in SSB would show up
  // as the flag going on again. The asterisk must not land in the call either.
  Keys({'*', key::kCtrlS});
  DispatchAll();
  EXPECT_FALSE(program.keyer.HalfBaud) << "half-baud is a CW matter";
  EXPECT_FALSE(program.keyer.SidetoneOn);
  EXPECT_TRUE(entry().Call.empty());
}

// What a key sends, as tone edges relative to the key, and how the entry ends.
struct KeyOutcome {
  // Each pair is the time in microseconds since the keys were pressed and the frequency in Hz.
  // Relative times are needed because two runs on the same clock never start at the same moment.
  std::vector<std::pair<uint64_t, unsigned>> tones;
  uint8_t loop_state;
  std::string rcvd;
  bool cq_mode;
  // Comparing member by member covers the tones and their timing, the loop state, the received
  // text and the CQ mode together, so a difference in just one of them makes two outcomes unequal.
  bool operator==(const KeyOutcome&) const = default;
};

class SendingKeys : public EntryKeys {
 protected:
  SendingKeys() {
    BuildMorseTable(program.morse);
    // Each of the fifteen messages gets some text, since an empty one would send nothing. Messages
    // 11 and 12 get texts of their own, so that sending the wrong one changes the tones.
    for (int slot = 1; slot <= 15; ++slot) program.messages.Slot[slot] = 'E';
    program.messages.Slot[11] = "TU";
    program.messages.Slot[12] = "R";
    program.keyer.EnterStyle = kZota;
  }

  // Runs the keys from a freshly set entry and loop state, so two calls can be compared directly.
  // The call and received text are stored as given, without being checked or completed first.
  KeyOutcome Outcome(const std::vector<K>& keys, const std::string& call, const std::string& rcvd,
                     bool cq_mode) {
    program.op.LoopState = kEditing;
    entry() = EntryLine{};
    entry().RcvdAutoFill = true;
    SetCall(call);
    entry().Rcvd = rcvd;
    program.keyer.CqMode = cq_mode;
    // The tone count and clock are taken after the set-up and before the keys, so only what these
    // keys send ends up in the result.
    const size_t first = fake.Tones().size();
    const uint64_t start = fake.NowUs();
    Keys(keys);
    DispatchAll();
    KeyOutcome out{{}, program.op.LoopState, entry().Rcvd, program.keyer.CqMode};
    for (size_t i = first; i < fake.Tones().size(); ++i) {
      out.tones.emplace_back(fake.Tones()[i].at_us - start, fake.Tones()[i].hz);
    }
    return out;
  }
};

TEST_F(SendingKeys, EqualsSendsAndLogsExactlyLikePlus) {
  struct Case {
    const char* name;
    int mode;
    const char* call;
    const char* rcvd;
  } cases[] = {
      {"CW, complete entry", kCw, "DL1ABC", "057"},
      {"CW, home call alone", kCw, "R1ANA", ""},
      {"CW, foreign call alone", kCw, "DL1ABC", ""},
      {"SSB, complete entry", kSsb, "DL1ABC", "057"},
      {"SSB, home call alone", kSsb, "R1ANA", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.setup.Mode = static_cast<uint8_t>(c.mode);
    const KeyOutcome plus = Outcome({'+'}, c.call, c.rcvd, true);
    const KeyOutcome equals = Outcome({'='}, c.call, c.rcvd, true);
    EXPECT_TRUE(plus == equals);
    // The two outcomes were just found equal, so looking at the tones of one is enough.
    EXPECT_EQ(plus.tones.empty(), c.mode == kSsb) << "message 11 goes out in CW only";
  }
}

TEST_F(SendingKeys, MinusSwitchesToSearchAndPounceOnlyWhenItLogs) {
  struct Case {
    const char* name;
    const char* call;
    const char* rcvd;
    K key;
    bool logs;
  } cases[] = {
      {"- logs a complete entry", "DL1ABC", "057", '-', true},
      {"_ logs a complete entry", "DL1ABC", "057", '_', true},
      {"- with a home call alone fills and logs", "R1ANA", "", '-', true},
      {"- with a foreign call alone", "DL1ABC", "", '-', false},
      {"- with an invalid call", "DLABC", "057", '-', false},
      {"+ logs but keeps CQ", "DL1ABC", "057", '+', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyOutcome out = Outcome({c.key}, c.call, c.rcvd, true);
    EXPECT_EQ(out.loop_state, c.logs ? kLog : kEditing);
    const bool minus = c.key.key.code != '+';
    // Each run starts in CQ mode. A minus key leaves it only if the entry is logged; a refused
    // entry stays in CQ, and so does one logged with +.
    EXPECT_EQ(out.cq_mode, !(c.logs && minus));
    // This holds for the refused cases too: the message goes out whether or not the entry can be
    // logged.
    EXPECT_FALSE(out.tones.empty()) << "message 12 or 11 is sent first";
  }
}

TEST_F(SendingKeys, SsbSendsNothingAndInsStillMovesOn) {
  program.setup.Mode = kSsb;
  struct Case {
    const char* name;
    std::vector<K> keys;
  } cases[] = {
      {"backslash and bar", {'\\', '|'}},
      {"grave and tilde", {'`', '~'}},
      {"double quote and apostrophe", {'"', '\''}},
      {"F1 to F10",
       {Ext(key::kF1), Ext(key::kF2), Ext(key::kF3), Ext(key::kF4), Ext(key::kF5), Ext(key::kF6),
        Ext(key::kF7), Ext(key::kF8), Ext(key::kF9), Ext(key::kF10)}},
      {"Ins", {Ext(key::kIns)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry().EnterCount = 2;
    const KeyOutcome out = Outcome(c.keys, "R1ANA", "", false);
    EXPECT_TRUE(out.tones.empty());
    EXPECT_FALSE(out.cq_mode) << "F1 and F9 are CW keys";
  }
  // These checks look at the entry left by the last case, so Ins has to stay at the end of the
  // table.
  EXPECT_EQ(entry().ActiveField, 2) << "Ins still goes on to the received field";
  EXPECT_EQ(entry().Rcvd, "AN");
  EXPECT_EQ(entry().EnterCount, 0) << "nothing was sent, so nothing was counted";
}

TEST_F(SendingKeys, F10WithAnEmptyMessageDoesNothing) {
  // The fixture filled this slot, so it has to be emptied here.
  program.messages.Slot[10].clear();
  entry().EnterCount = 2;
  const uint64_t start = fake.NowUs();
  Keys({Ext(key::kF10), 'A'});
  DispatchAll();
  // The fake clock moves on while the program waits, so an unchanged time shows that neither
  // sending nor a pause took place.
  EXPECT_EQ(fake.NowUs(), start) << "no auto-CQ pause was waited";
  EXPECT_TRUE(fake.Tones().empty());
  EXPECT_EQ(entry().EnterCount, 2);
  EXPECT_EQ(entry().Call, "A") << "the next key is an ordinary key again";
}

TEST_F(EntryKeys, CtrlWClearsTheEntryWithoutLogging) {
  SetCall("DL1ABC");
  Keys({key::kCtrlW});
  DispatchAll();
  // Dispatching ends the turn with kClear rather than kLog. That the main loop then empties the
  // entry and keeps the number is checked by an EntryLoop test further down.
  EXPECT_EQ(program.op.LoopState, kClear);
}

// --- through the main loop ---

class EntryLoop : public Scenario {
 protected:
  // Each summary line is cut down to "call|received". The call takes 12 columns from 19 and loses
  // its trailing blanks; the received text keeps its 4 columns, so 057 comes out as "DL1ABC|057 ".
  // For an all-blank call find_last_not_of gives npos, which plus 1 is 0, and the whole string is
  // erased.
  std::vector<std::string> LoggedCalls() const {
    std::vector<std::string> calls;
    for (const std::string& line : testing::SummaryLinesOf(program.contest)) {
      std::string call = line.substr(19, 12);
      call.erase(call.find_last_not_of(' ') + 1);
      calls.push_back(call + "|" + line.substr(37, 4));
    }
    return calls;
  }
};

TEST_F(EntryLoop, PlusAndEqualsLogAndTheNextEntryStartsEmpty) {
  // Blank and Tab both move on to the received field. The 57 is logged as 057, while the
  // unfinished sp9zz must still stand in the entry line when the loop returns.
  Type("dl1abc 57+");
  Type("ok1xyz\t123=");
  Type("sp9zz");
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_EQ(LoggedCalls(), (std::vector<std::string>{"DL1ABC|057 ", "OK1XYZ|123 "}));
  EXPECT_EQ(program.entry.Call, "SP9ZZ");
  EXPECT_EQ(fake.TextAt(20, 21, 12), "SP9ZZ       ");
  EXPECT_EQ(fake.TextAt(38, 21, 4), "    ");
}

TEST_F(EntryLoop, PredictedOblastFillsTheReceivedFieldWhileItIsUntouched) {
  // What counts is the order of typing: an exchange typed after the call is kept, but one typed
  // before it gives way to the analysis of the call, which puts AN there for a home call and
  // nothing for a foreign one.
  struct Case {
    const char* name;
    std::vector<K> keys;
    const char* rcvd;
  } cases[] = {
      {"Tab from a home call", {'r', '1', 'a', 'n', 'a', 9}, "AN"},
      {"typed exchange survives Tab", {'r', '1', 'a', 'n', 'a', 9, 8, 8, 'M', 'A', 9, 9}, "MA"},
      {"exchange typed before the call is replaced",
       {Ext(key::kF12), '5', '7', Ext(key::kF12), 'r', '1', 'a', 'n', 'a', ' '}, "AN"},
      {"foreign call empties an exchange typed before it",
       {Ext(key::kF12), '5', '7', Ext(key::kF12), 'd', 'l', '1', 'a', 'b', 'c', ' '}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // RunOperating picks up whatever entry and log it finds, so both are emptied for each case.
    program.entry = EntryLine{};
    program.contest = ContestState{};
    for (const K& k : c.keys) fake.Press(k.key);
    fake.SetIdleLimitMs(100);
    RunOperating();
    EXPECT_EQ(program.entry.Rcvd, c.rcvd);
    EXPECT_EQ(fake.TextAt(38, 21, 4), (std::string(c.rcvd) + "    ").substr(0, 4));
  }
}

TEST_F(EntryLoop, PlusCompletesAHomeCallAndLogsIt) {
  Type("r1ana+");
  Type("r1maa=");
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_EQ(LoggedCalls(), (std::vector<std::string>{"R1ANA|AN  ", "R1MAA|MA  "}));
}

TEST_F(EntryLoop, ForeignCallAloneWithPlusIsNotLogged) {
  Type("dl1abc+");
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_TRUE(program.contest.QsoSummaryList.empty());
  EXPECT_EQ(program.entry.Call, "DL1ABC");
}

TEST_F(EntryLoop, SsbLogsWithPlusAndMinus) {
  program.setup.Mode = kSsb;
  Type("dl1abc 57+ok1xyz 58-");
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_EQ(LoggedCalls(), (std::vector<std::string>{"DL1ABC|057 ", "OK1XYZ|058 "}));
}

TEST_F(EntryLoop, BandOrModeChangeKeepsTheEntryAndRedoesTheDupeCheck) {
  // Each case runs the keys of the cases before it too.
  struct Case {
    const char* name;
    // The column follows band and mode: band 4 in CW is 17, SSB is one further, and the next band
    // is two further.
    int worked_column;
    uint8_t scan;
    bool dupe;
  } cases[] = {
      {"no change: the same call on 14 MHz CW", 17, 0, true},
      {"Alt+B to 21 MHz", 19, key::kAltB, false},
      {"Alt+V back to 14 MHz", 17, key::kAltV, true},
      {"Alt+M to SSB", 18, key::kAltM, false},
      {"Ctrl+F1 back to CW", 17, key::kCtrlF1, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Starting from an empty log leaves exactly one QSO per case, the first line typed below. The
    // second line repeats the call and is never logged, so it is the entry the band and mode keys
    // must preserve.
    program.contest = ContestState{};
    program.entry = EntryLine{};
    program.setup.Band = 4;
    program.setup.Mode = kCw;
    Type("dl1abc 57+");
    Type("dl1abc 58");
    // Counting starts at 1 because case 0 has no key of its own. Case 2, for example, presses
    // Alt+B and then Alt+V, which ends on 14 MHz again.
    for (size_t k = 1; k <= i; ++k) fake.PressExt(cases[k].scan);
    fake.SetIdleLimitMs(100);
    RunOperating();
    EXPECT_EQ(program.entry.Call, "DL1ABC");
    // The number stays as typed, without the leading zero it gets on logging.
    EXPECT_EQ(program.entry.Rcvd, "58");
    EXPECT_EQ(program.entry.ActiveField, 2);
    EXPECT_EQ(program.contest.WorkedColumn, c.worked_column);
    EXPECT_EQ(program.entry.IsDupe, c.dupe);
    EXPECT_EQ(fake.TextAt(44, 21, 6), c.dupe ? " DUPE " : "      ");
    EXPECT_EQ(program.contest.QsoSummaryList.size(), 1u);
  }
}

TEST_F(EntryLoop, WorkedColumnFollowsBandAndMode) {
  struct Case {
    uint8_t band;
    uint8_t mode;
    int column;
  } cases[] = {{1, kCw, 11}, {1, kSsb, 12}, {4, kCw, 17}, {6, kSsb, 22}};
  for (const Case& c : cases) {
    program.setup.Band = c.band;
    program.setup.Mode = c.mode;
    fake.SetIdleLimitMs(100);
    RunOperating();
    EXPECT_EQ(program.contest.WorkedColumn, c.column) << int(c.band) << "/" << int(c.mode);
  }
}

TEST_F(EntryLoop, CtrlWEmptiesTheEntryWithoutLoggingOrSteppingTheNumber) {
  Type("dl1abc 57");
  fake.Press(key::kCtrlW);
  Type("ok1xyz 58+sp9zz 59+");
  fake.SetIdleLimitMs(100);
  RunOperating();
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 2u);
  // The 17 characters are the 12 columns of the call, a blank and 4 columns for the number sent.
  // Had the cleared DL1ABC used up a number, this QSO would carry 002.
  EXPECT_EQ(SummaryLineOf(program, 0).substr(19, 17), "OK1XYZ       001 ")
      << "the first QSO is sent the number shown at start-up";
  EXPECT_EQ(SummaryLineOf(program, 1).substr(19, 17), "SP9ZZ        002 ");
  EXPECT_EQ(program.setup.SentNumber, "003");
}

TEST_F(EntryLoop, AltEAndAltYDoNothingBeforeTheFirstQso) {
  Type("dl1abc");
  fake.PressExt(key::kAltE);
  fake.PressExt(key::kAltY);
  // The x landing right behind the C shows that neither key moved the cursor, changed the field or
  // ended the entry.
  Type("x");
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_EQ(program.entry.Call, "DL1ABCX");
}

}  // namespace
}  // namespace kolvarn
