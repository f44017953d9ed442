// The setup screens, one by one on a fresh program: field editing, pick lists,
// minimum lengths, where each screen goes next and what stays on the screen.
#include "setup/setup_screens.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/keys.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn {
namespace {

// The setup form by its names: an answer and the previous-setup hint on a question's row.
Place Answer(int row) { return {setup_area::kAnswerLeft, row}; }
Place Hint(int row) { return {setup_area::kPreviousHintColumn, row}; }

using testing::FakePlatform;
using testing::Key;

// A key script written the way the operator's hands move.
struct Keys {
  std::vector<Key> v;
  // Each character becomes one key press. The cast to uint8_t keeps national letters above 127 as
  // codes 128..255 where char is signed. Returning the object lets T, P and X chain in the order
  // the keys are pressed.
  Keys& T(std::string_view text) {
    for (char c : text) v.push_back(Key{static_cast<uint8_t>(c)});
    return *this;
  }
  // One key by its plain code, such as Enter, Tab, Esc or the Ctrl+Enter code.
  Keys& P(uint8_t code) {
    v.push_back(Key{code});
    return *this;
  }
  // One extended key by its scan code, such as the arrows, Home or Shift+Tab. Keeping it apart
  // from P matters because Key::Ext builds a different kind of key from the same sort of number.
  Keys& X(uint8_t scan) {
    v.push_back(Key::Ext(scan));
    return *this;
  }
};

// One screen on a fresh program, started in the given state with the given score.
struct ScreenRun {
  // Must stay declared before p: members are built in declaration order, and p is built from this
  // platform.
  FakePlatform fake;
  Program p{fake.platform()};
  bool returned = false;  // false: the screen was still waiting when the keys ran out

  // The screen under test is called directly, so the state does not pick it. It is the value that
  // must still be there when the screen refuses to let go, and it changes only through the screen
  // itself. The score stands for how much of an earlier setup is complete.
  ScreenRun(int state, int score) {
    p.progress.SetupState = static_cast<uint8_t>(state);
    p.progress.SetupScore = score;
  }
  // All keys are queued before the screen starts, because the screen does not give control back
  // between keys. It then ends in one of two ways: it returns, or the script runs dry and the fake
  // throws ProgramExit with kScriptEndedCode. Any other exit code fails the test. Either way p and
  // fake stay readable, so a script without a closing key shows the screen in the middle of
  // editing.
  void Run(const std::function<void(Program&)>& screen, const Keys& keys) {
    for (const Key& k : keys.v) fake.Press(k);
    try {
      screen(p);
      returned = true;
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, testing::kScriptEndedCode);
    }
  }
};

TEST(StationScreen, EditingTheCall) {
  struct Case {
    Keys keys;
    const char* call;
  };
  // The cursor starts behind the text. In the fifth row two Lefts take it from behind C onto B, so
  // Backspace removes the A before it: DL1BC. In the last row Home and Right put it on L, X goes
  // in before that, and End brings Y to the end: DXL1ABCY. Characters that cannot be in a call are
  // dropped without moving anything.
  const Case cases[] = {
      {Keys().T("dl1abc/p"), "DL1ABC/P"},
      {Keys().T("UA9/DL1ABC/P"), "UA9/DL1ABC/P"},
      {Keys().T("ABCDEFGHIJKLM"), "ABCDEFGHIJKL"},           // full: typing refused
      {Keys().T("ABCDEFGHIJKL").X(key::kHome).T("X"), "XABCDEFGHIJK"},  // pushes the last out
      {Keys().T("DL1ABC").X(key::kLeft).X(key::kLeft).P(key::kBackspace), "DL1BC"},
      {Keys().T("DL1ABC").X(key::kHome).X(key::kDel), "L1ABC"},
      {Keys().T("DL1ABC").X(key::kEnd).X(key::kDel).X(key::kRight).T("Z"), "DL1ABCZ"},
      {Keys().T("DL1ABC").P(key::kEsc).T("ua1a"), "UA1A"},
      {Keys().T("DL1-A*B.C,"), "DL1ABC"},
      {Keys().T("DL1ABC").X(key::kHome).X(key::kRight).T("X").X(key::kEnd).T("Y"), "DXL1ABCY"},
  };
  for (const auto& c : cases) {
    ScreenRun r(1, 0);
    // The case is const and P appends to the object it is called on, so the closing Enter goes
    // onto a copy.
    Keys keys = c.keys;
    r.Run(StationScreen, keys.P(key::kEnter));
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.p.setup.OwnCall, c.call);
  }
}

TEST(StationScreen, WhereItGoesNext) {
  struct Case {
    const char* before;
    int score;
    Keys keys;
    bool leaves;
    int state, score_after;
  };
  // Leaving takes at least three characters, also with Ctrl+Enter: ABC less one character stays at
  // state 1 and keeps its score of 3. Whether the call changed is judged by the final text, not by
  // the keys pressed: DL1ABC wiped and typed again still goes to 20 with score 3.
  const Case cases[] = {
      {"", 0, Keys().T("AB").P(key::kEnter), false, 1, 0},   // two characters are not a call
      {"", 0, Keys().T("ABC").P(key::kEnter), true, 2, 0},
      {"ABC", 3, Keys().P(key::kTab), true, 2, 3},
      {"ABC", 3, Keys().P(key::kCtrlEnter), true, 20, 3},
      {"ABC", 2, Keys().P(key::kCtrlEnter), false, 1, 2},    // previous setup not complete
      {"ABC", 4, Keys().P(key::kCtrlEnter), false, 1, 4},    // only exactly 3 counts here
      {"ABC", 3, Keys().P(key::kBackspace).P(key::kCtrlEnter), false, 1, 3},
      {"ABC", 3, Keys().X(key::kShiftTab).X(key::kUp), false, 1, 3},  // no way back
      // A changed call resets the score and goes on with the entry screen.
      {"DL1ABC", 3, Keys().P(key::kEsc).T("UA9XYZ").P(key::kCtrlEnter), true, 2, 0},
      {"DL1ABC", 3, Keys().P(key::kEsc).T("DL1ABC").P(key::kCtrlEnter), true, 20, 3},
  };
  for (const auto& c : cases) {
    ScreenRun r(1, c.score);
    // Must be set before the run: the screen starts editing from this call and compares the answer
    // with it to decide whether the score survives.
    r.p.setup.OwnCall = c.before;
    r.Run(StationScreen, c.keys);
    SCOPED_TRACE(std::string(c.before) + " score " + std::to_string(c.score));
    EXPECT_EQ(r.returned, c.leaves);
    EXPECT_EQ(r.p.progress.SetupState, c.state);
    EXPECT_EQ(r.p.progress.SetupScore, c.score_after);
  }
}

TEST(StationScreen, DrawsTheFieldAndLeavesTheCallInWhite) {
  for (const int score : {3, 5}) {
    ScreenRun r(1, score);
    r.p.setup.OwnCall = "DL1ABC";
    // No Enter, so the keys run out and the checks below see the field while it is still being
    // edited.
    r.Run(StationScreen, Keys().T("/P"));
    EXPECT_EQ(r.fake.TextAt(setup_area::kStationLabel, 8), "Station:");
    // The field is a blank, twelve characters and a blank, columns 15 to 28; both ends are checked
    // for the grey background below. DL1ABC/P fills columns 16 to 23, which puts the cursor at 24.
    EXPECT_EQ(r.fake.TextAt(Answer(setup_area::kStationRow), 14), " DL1ABC/P     ");
    EXPECT_EQ(r.fake.BgAt(15, 5), 7);
    EXPECT_EQ(r.fake.BgAt(28, 5), 7);
    EXPECT_EQ(r.fake.FgAt(16, 5), 0);
    EXPECT_EQ(r.p.screen.CursorScreenX(), 24) << "cursor after the last character";
    EXPECT_EQ(r.fake.TextAt(Hint(setup_area::kStationRow), 29) == "CTRL+ENTER for previous setup", score == 3);
  }
  ScreenRun r(1, 3);
  r.Run(StationScreen, Keys().T("ok1abc").P(key::kEnter));
  EXPECT_EQ(r.fake.TextAt(Answer(setup_area::kStationRow), 48), " OK1ABC" + std::string(41, ' '))
      << "the hint is gone, the call stays";
  // White on black marks an answered question; during editing it was black on grey.
  EXPECT_EQ(r.fake.FgAt(16, 5), 15);
  EXPECT_EQ(r.fake.BgAt(16, 5), 0);
}

TEST(EntryScreen, ListMovesWrapAndChoose) {
  struct Case {
    int start;
    Keys keys;
    int index;
  };
  // The index counts from 1 to 15. Up and Down wrap at the ends, while Home and PgUp go to the
  // first entry and End and PgDn to the last, so PgDn and Up give 14. Other keys leave the choice
  // alone.
  const Case cases[] = {
      {1, Keys().X(key::kUp), 15},  // SOMB-CW -> SWL
      {15, Keys().X(key::kDown), 1},
      {3, Keys().X(key::kDown).X(key::kDown), 5},
      {3, Keys().X(key::kHome), 1},
      {9, Keys().X(key::kPgUp), 1},
      {3, Keys().X(key::kEnd), 15},
      {3, Keys().X(key::kPgDn).X(key::kUp), 14},
      {3, Keys().T("x").X(key::kLeft), 3},
  };
  for (const auto& c : cases) {
    ScreenRun r(2, 0);
    r.p.setup.EntryCategoryIndex = static_cast<uint8_t>(c.start);
    Keys keys = c.keys;
    r.Run(EntryScreen, keys.P(key::kEnter));
    SCOPED_TRACE(c.start);
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.p.progress.SetupState, 3);
    EXPECT_EQ(r.p.setup.EntryCategoryIndex, c.index);
    // The stored index is 1-based and the table 0-based, hence the minus one. The screen has to
    // store index and text together, or the two would disagree.
    EXPECT_EQ(r.p.setup.EntryCategory, kEntryCategories[c.index - 1]);
    const std::string shown = std::string(" ").append(kEntryCategories[c.index - 1]);
    EXPECT_EQ(r.fake.TextAt(Answer(setup_area::kEntryRow), static_cast<int>(shown.size())), shown);
    EXPECT_EQ(r.fake.FgAt(16, 6), 15);
    // The open list covers the rows of the questions below, so it has to be gone before the next
    // screen draws there. This row and row 20, where the last entry stood, are checked.
    EXPECT_EQ(r.fake.TextAt(Answer(setup_area::kNameRow), 13), std::string(13, ' ')) << "list erased";
    EXPECT_EQ(r.fake.TextAt(15, 20, 13), std::string(13, ' '));
  }
}

TEST(EntryScreen, ListDrawingAndExits) {
  ScreenRun shown(2, 5);
  shown.p.setup.EntryCategoryIndex = 14;
  // With no keys at all, what is checked is the list as first drawn, before any choice.
  shown.Run(EntryScreen, Keys());
  EXPECT_EQ(shown.fake.TextIn(setup_area::kEntryLabel, 1, 6), "Entry:");
  EXPECT_EQ(shown.fake.TextIn(setup_area::kEntryLabel, 2, 4), " \x18 \x19");
  EXPECT_EQ(shown.fake.TextAt(Hint(setup_area::kEntryRow), 29), "CTRL+ENTER for previous setup");
  // Entry n of the open list stands on row 5 + n: the first on the answer's own row 6, number 14
  // (CHECK LOG) on row 19 and number 15 (SWL) on row 20.
  EXPECT_EQ(shown.fake.TextAt(Answer(setup_area::kEntryRow), 8), " SOMB-CW");
  EXPECT_EQ(shown.fake.TextAt(15, 20, 4), " SWL");
  EXPECT_EQ(shown.fake.TextAt(15, 19, 10), " CHECK LOG");
  EXPECT_EQ(shown.fake.BgAt(16, 19), 7) << "current choice highlighted";
  EXPECT_EQ(shown.fake.FgAt(16, 19), 0);
  EXPECT_EQ(shown.fake.BgAt(16, 20), 0);
  EXPECT_EQ(shown.fake.FgAt(16, 20), 7);

  struct Case {
    int score;
    Keys keys;
    int state;
  };
  // With nothing to edit here, Backspace goes back to the previous screen just as Shift+Tab does.
  // In the last row the ignored Ctrl+Enter is followed by Enter: state 3 proves that the first key
  // did nothing, since accepting it would have given 20.
  const Case cases[] = {
      {0, Keys().P(key::kTab), 3},
      {0, Keys().P(key::kBackspace), 1},
      {0, Keys().X(key::kShiftTab), 1},
      {5, Keys().P(key::kCtrlEnter), 20},
      {4, Keys().P(key::kCtrlEnter).P(key::kEnter), 3},  // not offered at 4
  };
  for (const auto& c : cases) {
    ScreenRun r(2, c.score);
    r.Run(EntryScreen, c.keys);
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(r.p.progress.SetupState, c.state);
    // The hint must be gone after each of these ways out, including going back and the runs whose
    // score never offered it.
    EXPECT_EQ(r.fake.TextAt(Hint(setup_area::kEntryRow), 29) == "CTRL+ENTER for previous setup", false);
  }
}

TEST(NameScreen, MinimumLengthsLettersAndTheWayBack) {
  struct Case {
    int score;
    Keys keys;
    bool leaves;
    int state;
    const char* name;
  };
  // Enter and Tab want three characters, Ctrl+Enter wants four and a score of exactly or at least
  // 5 as tried here, where 4 is refused. Characters outside the accepted set are skipped one by
  // one, so "J. Smith-2" becomes "J Smith" with its space kept.
  const Case cases[] = {
      {0, Keys().T("Al").P(key::kEnter), false, 3, "Al"},
      {0, Keys().T("Al").P(key::kEnter).T("i").P(key::kTab), true, 4, "Ali"},
      {5, Keys().T("Ali").P(key::kCtrlEnter), false, 3, "Ali"},  // four needed to skip
      {5, Keys().T("Alie").P(key::kCtrlEnter), true, 20, "Alie"},
      {4, Keys().T("Alie").P(key::kCtrlEnter), false, 3, "Alie"},
      {0, Keys().X(key::kShiftTab), true, 2, ""},  // back at once, even when short
      {0, Keys().T("J. Smith-2").P(key::kEnter), true, 4, "J Smith"},
      {0, Keys().T("M\x81ller \x8E\xF1").T("\xF2\xFE").P(key::kEnter), true, 4,
       "M\x81ller \x8E\xF1"},  // national letters 128..241 only
      {0, Keys().T(std::string(50, 'a')).P(key::kEnter), true, 4, ""},
  };
  for (const auto& c : cases) {
    ScreenRun r(3, c.score);
    r.Run(NameScreen, c.keys);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.returned, c.leaves);
    EXPECT_EQ(r.p.progress.SetupState, c.state);
    // The stored name is compared only when the screen was left; for rows that stay, the name just
    // labels the trace. An empty name with state 4 marks the row of fifty letters, whose expected
    // text is built below. The Shift+Tab row also has an empty name but ends in state 2, so no
    // name is checked for it.
    if (*c.name) {
      if (c.leaves) {
        EXPECT_EQ(r.p.setup.OperatorName, c.name);
      }
    } else if (c.state == 4) {
      EXPECT_EQ(r.p.setup.OperatorName, std::string(43, 'a')) << "at most 43 characters";
    }
  }

  ScreenRun r(3, 5);
  r.Run(NameScreen, Keys().T("Hans").P(key::kEnter));
  EXPECT_EQ(r.fake.TextAt(setup_area::kNameLabel, 5), "Name:");
  // Read after Enter has ended the screen: unlike the hints of the station and entry screens, this
  // one has a row of its own and stays.
  EXPECT_EQ(r.fake.TextAt(Hint(setup_area::kNameHintRow), 29), "CTRL+ENTER for previous setup");
  EXPECT_EQ(r.fake.TextAt(Answer(setup_area::kNameRow), 6), " Hans ");
  EXPECT_EQ(r.fake.FgAt(16, 7), 15);
  EXPECT_EQ(r.fake.BgAt(20, 7), 0);
}

TEST(EmailAndAddressScreens, AcceptedCharactersAndWhenTheyLetTheOperatorOn) {
  ScreenRun email(4, 0);
  // The space and the character 0x80 are refused, the rest goes in.
  email.Run(EmailScreen, Keys().T("a b@c.de\x80").P(key::kEnter));
  EXPECT_EQ(email.p.setup.Email, "ab@c.de");
  EXPECT_EQ(email.p.progress.SetupState, 5);
  EXPECT_EQ(email.fake.TextAt(setup_area::kEmailLabel, 7), "E-mail:");
  EXPECT_EQ(email.fake.TextAt(Answer(setup_area::kEmailRow), 9), " ab@c.de ");

  ScreenRun empty_email(4, 0);
  empty_email.Run(EmailScreen, Keys().P(key::kEnter));
  EXPECT_EQ(empty_email.p.progress.SetupState, 5) << "an empty e-mail is accepted";
  ScreenRun back(4, 0);
  back.Run(EmailScreen, Keys().T("x@y").X(key::kShiftTab));
  EXPECT_EQ(back.p.progress.SetupState, 3);

  struct Case {
    const char* email;
    Keys keys;
    bool leaves;
    int state;
    const char* line1;
    const char* line2;
    const char* line3;
  };
  const Case cases[] = {
      {"", Keys().P(key::kEnter).P(key::kTab), false, 5, "", "", ""},
      {"a@b", Keys().P(key::kEnter), true, 6, "", "", ""},
      {"", Keys().T("Str 1").P(key::kEnter).P(key::kEnter), true, 6, "Str 1", "", ""},
      {"", Keys().T("A").P(key::kEnter).T("B").P(key::kEnter).T("C").P(key::kEnter), true, 6,
       "A", "B", "C"},
      {"", Keys().X(key::kDown).X(key::kDown).X(key::kDown).T("Z").X(key::kUp).X(key::kUp)
               .X(key::kUp).T("\xFE\xFF~").P(key::kEnter).P(key::kEnter).P(key::kEnter),
       true, 6, "\xFE~", "", "Z"},
      {"", Keys().T("Old").X(key::kDown).T("x").P(key::kEsc).X(key::kUp).P(key::kEsc)
               .P(key::kEnter),
       false, 5, "", "", ""},
      {"", Keys().X(key::kShiftTab), true, 4, "", "", ""},
  };
  for (const auto& c : cases) {
    ScreenRun r(5, 0);
    // The answer of the screen before, which decides whether the address may stay empty.
    r.p.setup.Email = c.email;
    r.Run(AddressScreen, c.keys);
    SCOPED_TRACE(std::string(c.line1) + "|" + c.line2 + "|" + c.line3);
    EXPECT_EQ(r.returned, c.leaves);
    EXPECT_EQ(r.p.progress.SetupState, c.state);
    EXPECT_EQ(r.p.setup.Address[0], c.line1);
    EXPECT_EQ(r.p.setup.Address[1], c.line2);
    EXPECT_EQ(r.p.setup.Address[2], c.line3);
  }

  ScreenRun shown(5, 0);
  shown.p.setup.Address = {"Line one", "Line two", ""};
  // Typing continues at the end of the stored first line. The nine characters fill columns 16 to
  // 24, so the cursor stands at 25. All lines are open at once, and the grey reaches column 80
  // even on the empty third one.
  shown.Run(AddressScreen, Keys().T("!"));
  EXPECT_EQ(shown.fake.TextIn(setup_area::kAddressLabel, 1, 8), "Address:");
  EXPECT_EQ(shown.fake.TextAt(Answer(setup_area::kAddressRow), 10), " Line one!");
  EXPECT_EQ(shown.fake.TextAt(15, 10, 10), " Line two ");
  EXPECT_EQ(shown.fake.BgAt(80, 11), 7);
  EXPECT_EQ(shown.p.screen.CursorScreenX(), 25);
  ScreenRun left(5, 0);
  left.p.setup.Address = {"Line one", "", "Line three"};
  // The second Enter falls on the empty middle line and ends the screen; the third line must still
  // be shown, now in white on black.
  left.Run(AddressScreen, Keys().P(key::kEnter).P(key::kEnter));
  EXPECT_EQ(left.fake.TextAt(Answer(setup_area::kAddressRow), 10), " Line one ");
  EXPECT_EQ(left.fake.TextAt(15, 11, 12), " Line three ");
  EXPECT_EQ(left.fake.BgAt(80, 10), 0);
  EXPECT_EQ(left.fake.FgAt(16, 11), 15);
}

TEST(PickScreens, LoggingModeAndCwPort) {
  struct Case {
    bool logging;  // else CW port
    int start;
    Keys keys;
    int value;
    int state;
  };
  // The logging mode has two values and stops at both ends; the CW port has seven and wraps.
  // Shift+Tab is ignored by the first and goes back to state 6 from the second. Ctrl with Home or
  // PgUp jumps to the first entry, so Ctrl+PgUp and Down give 2 whatever the start.
  const Case cases[] = {
      {true, 2, Keys().X(key::kUp), 1, 7},
      {true, 2, Keys().X(key::kUp).X(key::kUp), 1, 7},  // no wrap
      {true, 1, Keys().X(key::kDown).X(key::kDown), 2, 7},
      {true, 1, Keys().X(key::kCtrlPgDn), 2, 7},
      {true, 2, Keys().X(key::kCtrlHome), 1, 7},
      {true, 1, Keys().X(key::kShiftTab).X(key::kEnd), 2, 7},  // no way back
      {false, 1, Keys().X(key::kUp), 7, 8},                     // COM1 -> NONE
      {false, 7, Keys().X(key::kDown), 1, 8},
      {false, 3, Keys().X(key::kEnd), 7, 8},
      {false, 5, Keys().X(key::kCtrlPgUp).X(key::kDown), 2, 8},
      {false, 4, Keys().X(key::kShiftTab), 4, 6},
  };
  for (const auto& c : cases) {
    ScreenRun r(c.logging ? 6 : 7, 0);
    if (c.logging) {
      r.p.setup.LoggingMode = static_cast<uint8_t>(c.start);
    } else {
      r.p.setup.CwPort = static_cast<uint8_t>(c.start);
    }
    Keys keys = c.keys;
    // State 6 marks the row that leaves by Shift+Tab; the others need Enter to confirm the choice.
    if (c.state != 6) keys.P(key::kEnter);
    r.Run(c.logging ? LoggingScreen : CwPortScreen, keys);
    SCOPED_TRACE(std::to_string(c.logging) + " from " + std::to_string(c.start));
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(c.logging ? r.p.setup.LoggingMode : r.p.setup.CwPort, c.value);
    EXPECT_EQ(r.p.progress.SetupState, c.state);
  }

  ScreenRun port(7, 0);
  port.p.setup.CwPort = 6;
  port.Run(CwPortScreen, Keys());
  EXPECT_EQ(port.fake.TextIn(setup_area::kCwPortLabel, 1, 8), "CW port:");
  EXPECT_EQ(port.fake.TextIn(setup_area::kCwPortLabel, 2, 6), "   \x18 \x19");
  // Port n stands on row 12 + n, so number 6 is on row 18, highlighted, and NONE below it is not.
  EXPECT_EQ(port.fake.TextAt(15, 18, 5), " LPT2");
  EXPECT_EQ(port.fake.BgAt(15, 18), 7);
  EXPECT_EQ(port.fake.BgAt(15, 19), 0);
  ScreenRun chosen(7, 5);
  // Ctrl+Enter skips the remaining questions but still takes the choice End has just made.
  chosen.Run(CwPortScreen, Keys().X(key::kEnd).P(key::kCtrlEnter));
  EXPECT_EQ(chosen.p.progress.SetupState, 20);
  EXPECT_EQ(chosen.fake.TextAt(Answer(setup_area::kCwPortRow), 5), " NONE");
  EXPECT_EQ(chosen.fake.FgAt(16, 13), 15);
  EXPECT_EQ(chosen.fake.TextAt(15, 19, 5), "     ") << "list erased";

  ScreenRun mode(6, 0);
  // The list does not wrap, so Down ends on WRITELOG whichever mode a fresh program starts with.
  mode.Run(LoggingScreen, Keys().X(key::kDown).P(key::kEnter));
  EXPECT_EQ(mode.fake.TextIn(setup_area::kLoggingLabel, 1, 8), "Logging:");
  EXPECT_EQ(mode.fake.TextAt(Answer(setup_area::kLoggingRow), 9), " WRITELOG");
  EXPECT_EQ(mode.fake.TextAt(1, 13, 25), std::string(25, ' '));
}

TEST(SetupScreens, AltXEndsTheProgramFromEveryScreen) {
  // Kept in the order of the setup states, because the loop numbers them from 1 by position.
  const std::function<void(Program&)> screens[] = {StationScreen, EntryScreen,   NameScreen,
                                                   EmailScreen,   AddressScreen, LoggingScreen,
                                                   CwPortScreen};
  int state = 1;
  for (const auto& screen : screens) {
    FakePlatform fake;
    Program p(fake.platform());
    p.progress.SetupState = static_cast<uint8_t>(state++);
    // Something is typed first, so that Alt+X is tried in the middle of an answer and not only on
    // an untouched screen.
    fake.Type("ab");
    fake.PressExt(key::kAltX);
    try {
      screen(p);
      ADD_FAILURE() << "screen " << state - 1 << " returned";
    } catch (const ProgramExit& e) {
      // A screen that ignored Alt+X would run out of keys and end with kScriptEndedCode instead.
      EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(fake.Row(5), std::string(80, ' '));
  }
}

TEST(SetupScreens, TitleAndGreeting) {
  FakePlatform fake;
  Program p(fake.platform());
  ShowTitleScreen(p);
  ShowGreeting(p);
  // Checked after the greeting was shown as well, so the title has to survive it.
  EXPECT_EQ(fake.TextAt(1, 1, 32), std::string(12, '\xDB') + "  KOLVARN DX CONTEST");
  EXPECT_EQ(fake.TextAt(1, 2, 31), std::string(12, '\xDB') + "   TORVEK  software");
  EXPECT_EQ(fake.TextAt(1, 3, 13), std::string(12, '\xDB') + " ");
  EXPECT_EQ(fake.FgAt(1, 1), 15);
  EXPECT_EQ(fake.FgAt(20, 2), 9);
  EXPECT_EQ(fake.FgAt(12, 3), 12);
  EXPECT_EQ(fake.TextIn(setup_area::kGreeting, 1, 26), "GOOD LUCK IN THE CONTEST !");
  EXPECT_EQ(fake.TextIn(setup_area::kGreeting, 2, 28), std::string(28, ' '));
  EXPECT_EQ(fake.TextIn(setup_area::kGreeting, 3, 25), " \"MOLV\" Contest Committee");
  EXPECT_EQ(fake.FgIn(setup_area::kGreeting, 3), 15);
  // An assertion that stops the test, since back() below needs at least one tone.
  ASSERT_FALSE(fake.Tones().empty());
  EXPECT_EQ(fake.Tones().back().hz, 0u) << "tone off";
}

}  // namespace
}  // namespace kolvarn
