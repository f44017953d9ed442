// Talk between the station's operators: what the editor's text sends and to
// whom, three PCs on fake links to one in-memory server passing messages, and
// the whole program on the fake platform, whose QSO in progress and screen
// come through the editor and the history untouched.
#include "station/talk.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/station_news.h"
#include "actions/station_status_out.h"
#include "actions/talk.h"
#include "display/talk_view.h"
#include "fake_platform.h"
#include "fake_station.h"
#include "scenario.h"
#include "screen/layout.h"
#include "station/station_status.h"

namespace kolvarn::testing {
namespace {

// A first word ending in a colon overrides the PC chosen with Tab, but only if it is ALL or a name
// in `pcs`. The match ignores case and the result takes the list's spelling: "  run2:QSY 40 " goes
// to RUN2 as "QSY 40", without the blanks around it. Control characters are dropped but the
// printable rest of an escape sequence stays, the text is cut at kMaxTalkText, and a text with
// nothing left gives no message.
TEST(Talk, TheEditorsTextIsAddressedByItsFirstWordOrTheChosenPc) {
  const std::vector<std::string> pcs = {"MULT", "RUN2"};
  struct Case {
    const char* to;  // as Tab left it
    std::string typed;
    std::optional<TalkMessage> sent;
  };
  const std::vector<Case> cases = {
      {"*", "K3LR calling you on 20", TalkMessage{"RUN", "*", "K3LR calling you on 20"}},
      {"MULT", "QRX 5", TalkMessage{"RUN", "MULT", "QRX 5"}},
      {"*", "RUN2: K3LR calling you on 20", TalkMessage{"RUN", "RUN2", "K3LR calling you on 20"}},
      {"*", "  run2:QSY 40 ", TalkMessage{"RUN", "RUN2", "QSY 40"}},
      {"MULT", "ALL: coffee", TalkMessage{"RUN", "*", "coffee"}},
      // Not a PC of the station, or not the first word: the text as it is.
      {"*", "NOTE: 28 is open", TalkMessage{"RUN", "*", "NOTE: 28 is open"}},
      {"*", "to RUN2: hi", TalkMessage{"RUN", "*", "to RUN2: hi"}},
      {"*", "K3LR\x1b[2J\tgone", TalkMessage{"RUN", "*", "K3LR[2Jgone"}},
      {"*", std::string(70, 'x'), TalkMessage{"RUN", "*", std::string(kMaxTalkText, 'x')}},
      {"*", "   ", std::nullopt},
      {"MULT", "RUN2:  ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressTalk("RUN", c.to, c.typed, pcs), c.sent) << c.typed;
}

// Two conditions must hold: the message is to "*" or to our own name, and its sender is another
// PC. The last two cases show that our own name as sender rules it out, however it is addressed.
TEST(Talk, OnlyTalkToAllOrToThisPcFromAnotherIsShown) {
  struct Case {
    TalkMessage m;
    bool shown;
  };
  for (const Case& c : std::vector<Case>{{{"MULT", "*", "x"}, true},
                                         {{"MULT", "RUN", "x"}, true},
                                         {{"MULT", "RUN2", "x"}, false},
                                         {{"RUN", "*", "x"}, false},
                                         {{"RUN", "RUN", "x"}, false}}) {
    EXPECT_EQ(TalkIsForUs(c.m, "RUN"), c.shown) << c.m.From << " to " << c.m.To;
  }
}

TEST(Talk, TheHistoryKeepsTheLastTenInOrderAndShowsEachInOneOrTwoRows) {
  TalkState talk;
  // The times run 12:01 to 12:09, then 12:00 to 12:02, so the order checked below is the order of
  // arrival and not that of the clock.
  for (int i = 1; i <= 12; ++i) KeepTalk(talk, {"12:0" + std::to_string(i % 10), "MULT", "*", "m" + std::to_string(i)});
  ASSERT_EQ(talk.History.size(), kTalkHistoryLength);
  EXPECT_EQ(talk.History.front().Text, "m3");
  EXPECT_EQ(talk.History.back().Text, "m12");

  const std::string long_text = "K3LR calls on 14025 and then 21025 please keep listening there ok";
  const std::vector<TalkLine> lines = {{"16:42", "RUN2", "*", "K3LR calling you on 20"},
                                       {"16:43", "RUN1", "RUN2", long_text},
                                       {"16:44", "RUN1", "RUN2", std::string(60, 'y')}};
  // At width 40 the head "16:43 RUN1>RUN2: " takes 17 cells and leaves 23, just enough for "K3LR
  // calls on 14025 and". The second row is indented by two and holds 38 more; the closing "ok" no
  // longer fits and is dropped, as there is no third row. The 60 letters without a blank are cut
  // 23 and 37.
  const std::vector<std::string> rows = TalkHistoryRows(lines, 40);
  const std::vector<std::string> expected = {"16:42 RUN2>ALL: K3LR calling you on 20",
                                             "16:43 RUN1>RUN2: K3LR calls on 14025 and",
                                             "  then 21025 please keep listening there",
                                             "16:44 RUN1>RUN2: " + std::string(23, 'y'),
                                             "  " + std::string(37, 'y')};
  EXPECT_EQ(rows, expected) << "a text is broken at a blank, a word cut only when it has none; the rest to width";
}

// One PC of the station: a whole Program on its own fake platform with its
// link to the shared server, the shared log taken as on.
struct StationPc {
  // The platform gets its link, operator call and clock before the Program is built on it. It
  // keeps the address of the member `link`, so a StationPc has to stay where it was constructed.
  StationPc(FakeStationServer& server, const std::string& name) : link(server, name) {
    fake.platform().station = &link;
    fake.platform().identity.operator_call = "DL1ABC";
    fake.SetClock({2027, 1, 2, 16, 42, 0});
    program = std::make_unique<Program>(fake.platform());
    program->setup.OwnCall = "DL1ABC";
    program->shared.Active = true;
    link.State();  // connected from the start
  }
  Program& p() { return *program; }
  // Its operator types a message into Alt+G's editor.
  void Say(const std::string& keys_before_enter) {
    // The keys are only queued here; EditTalk then works through the script up to Enter. Whatever
    // a test queued earlier, such as a Tab or a Do check, runs first in the same editor, and an
    // empty argument just sends what is already waiting.
    fake.Type(keys_before_enter);
    fake.Press(key::kEnter);
    EditTalk(p());
  }
  // One string for each line kept, oldest first, such as "16:42 RUN>ALL: K3LR calling you on 20".
  std::vector<std::string> History() {
    std::vector<std::string> out;
    for (const TalkLine& line : p().talk.History) out.push_back(TalkHistoryHead(line) + " " + line.Text);
    return out;
  }
  // Both rows of the area where a heard message appears, joined without a separator and with their
  // trailing blanks.
  std::string Notice() { return fake.TextIn(area::kNeededMults, 1) + fake.TextIn(area::kNeededMults, 2); }
  // Members are destroyed in reverse order, so the program goes before the link and the platform
  // it was given.
  FakePlatform fake;
  FakeStationLink link;
  std::unique_ptr<Program> program;
};

class ThreePcs : public ::testing::Test {
 protected:
  ThreePcs() {
    // All three announce before any of them reads, so one round of ServeStationNews gives each PC
    // a roster with both others. Addressing by name and stepping with Tab depend on that roster.
    for (StationPc* pc : {&run, &mult, &run2}) AnnounceStatus(pc->p());
    for (StationPc* pc : {&run, &mult, &run2}) ServeStationNews(pc->p());
  }
  // Declared before the PCs, since their links are constructed with it and must be gone before it
  // is.
  FakeStationServer server;
  StationPc run{server, "RUN"};
  StationPc mult{server, "MULT"};
  StationPc run2{server, "RUN2"};
  using Rows = std::vector<std::string>;
};

TEST_F(ThreePcs, TalkToAllReachesBothOthersAndTalkToOneOnlyIt) {
  run.Say("K3LR calling you on 20");
  run.fake.Type("run2: QSY 40");
  // The check is queued between the typed text and the Enter of the next Say, so it sees the
  // editor still open. The head already names RUN2 while the typed address is still part of the
  // text.
  run.fake.Do([&] {
    EXPECT_EQ(run.fake.TextIn(area::kTalkLine, 1, 22), " To RUN2: run2: QSY 40") << "the address it will go to";
  });
  run.Say("");
  // Tab steps from every PC to the roster's first, MULT.
  run.fake.Press(key::kTab);
  run.Say("QRX");
  for (StationPc* pc : {&run, &mult, &run2}) ServeStationNews(pc->p());

  EXPECT_EQ(run.History(),
            (Rows{"16:42 RUN>ALL: K3LR calling you on 20", "16:42 RUN>RUN2: QSY 40", "16:42 RUN>MULT: QRX"}))
      << "what was sent is kept, and not shown as heard";
  EXPECT_EQ(mult.History(), (Rows{"16:42 RUN>ALL: K3LR calling you on 20", "16:42 RUN>MULT: QRX"}));
  EXPECT_EQ(run2.History(), (Rows{"16:42 RUN>ALL: K3LR calling you on 20", "16:42 RUN>RUN2: QSY 40"}));
  EXPECT_EQ(run.Notice().find("RUN:"), std::string::npos) << "our own talk is no notice";
  // The area is 26 cells wide: "16:42 RUN: QRX" is 14 characters plus 12 blanks, and the second
  // row is empty. The earlier message to all has been replaced by the newer one.
  EXPECT_EQ(mult.Notice(), std::string("16:42 RUN: QRX") + std::string(12, ' ') + std::string(26, ' '));
  EXPECT_EQ(run2.Notice().substr(0, 19), "16:42 RUN: QSY 40  ") << "the newest heard";
  EXPECT_EQ(mult.fake.BgIn(area::kNeededMults), role::kNoticeBackground);
}

TEST_F(ThreePcs, WhatTheNetworkSaysIsCheckedBeforeItIsShown) {
  struct Case {
    const char* sender;  // the announcement's PC
    std::string text;
    bool shown;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"MULT", EncodeTalk({"MULT", "RUN2", "for you"}), true, "to this PC by name"},
      {"MULT", EncodeTalk({"MULT", "RUN", "not for you"}), false, "to another PC only"},
      {"RUN2", EncodeTalk({"RUN2", "*", "echo"}), false, "our own"},
      {"MULT", EncodeTalk({"RUN", "*", "forged"}), false, "from another PC than it names"},
      {"MULT", "kolvarn 1|TK|MULT|*|bell%07here", false, "a control character"},
      {"MULT", "kolvarn 1|TK|MULT|*|" + std::string(kMaxTalkText + 1, 'x'), false, "too long"},
      {"MULT", "kolvarn 1|TK|MULT|*", false, "no text"},
  };
  for (const Case& c : cases) {
    // The history is emptied for each case, so its size is 1 exactly when this one announcement
    // was accepted.
    run2.p().talk = {};
    EXPECT_EQ(HearTalk(run2.p(), {c.sender, std::string(kTalkTopic), c.text}), c.shown) << c.why;
    EXPECT_EQ(run2.p().talk.History.size(), c.shown ? 1u : 0u) << c.why;
  }
}

TEST_F(ThreePcs, StatusAndTalkTakenTogetherAreBothApplied) {
  mult.p().setup.Band = 5;
  mult.fake.platform().timer.WaitMs(300);
  run2.fake.platform().timer.WaitMs(300);
  // The talk goes out before the status and neither has been read when run2 looks. The single
  // TakeStationStatus call has to update the roster and also pass the talk on to the history, or
  // the message would be lost.
  mult.link.Announce(std::string(kTalkTopic), EncodeTalk({"MULT", "*", "on 21 now"}));
  AnnounceStatus(mult.p());
  EXPECT_TRUE(TakeStationStatus(run2.p())) << "the roster changed";
  ASSERT_EQ(run2.p().roster.Pcs.size(), 2u);
  EXPECT_EQ(run2.p().roster.Pcs[1].Status.Station, "MULT");
  EXPECT_EQ(run2.p().roster.Pcs[1].Status.Band, 5);
  EXPECT_EQ(run2.History(), (Rows{"16:42 MULT>ALL: on 21 now"}));
}

TEST_F(ThreePcs, AMessageHeardBeepsOnlyWithTheSoundOnAndKeysNothing) {
  for (const bool sound : {true, false}) {
    run2.p().keyer.SidetoneOn = sound;
    // Tones add up over both rounds, so the difference is compared: two for a message heard with
    // the sound on, none with it off.
    const size_t tones = run2.fake.Tones().size();
    mult.Say("QSY");
    ServeStationNews(run2.p());
    EXPECT_EQ(run2.fake.Tones().size() - tones, sound ? 2u : 0u) << "sound " << sound;
  }
  EXPECT_TRUE(run2.fake.PortWrites().empty());
}

TEST_F(ThreePcs, TheEditorDropsControlKeysCutsAtSixtyAndKeepsTheCursorInView) {
  // A long name leaves less than sixty cells: the text scrolls.
  StationPc far{server, "ANTENNA-TENT-3"};
  AnnounceStatus(far.p());
  ServeStationNews(run.p());
  // Seventy letters with two control characters between them. The controls are dropped without
  // using up any of the limit, so 30 a's and the first 30 b's are left.
  const std::string typed = std::string(30, 'a') + "\x07\x01" + std::string(40, 'b');
  run.fake.PressExt(key::kShiftTab);  // back from every PC to the roster's last
  run.fake.Type(typed);
  run.fake.Do([&] {
    // The head " To ANTENNA-TENT-3: " takes 20 of these 22 cells and stays in place while the text
    // scrolls behind it. The cursor sits on the last column, with the newest letter just before
    // it.
    EXPECT_EQ(run.fake.TextIn(area::kTalkLine, 1, 22), " To ANTENNA-TENT-3: aa");
    EXPECT_EQ(run.fake.screen().CursorScreenX(), area::kTalkLineWidth);
    EXPECT_EQ(run.fake.TextAt(area::kTalkLineWidth - 1, area::kTalkLine.y1, 1), "b");
  });
  run.fake.Press(key::kEnter);
  EditTalk(run.p());
  ServeStationNews(far.p());
  ASSERT_EQ(far.p().talk.History.size(), 1u);
  EXPECT_EQ(far.p().talk.History[0].Text, std::string(30, 'a') + std::string(30, 'b'));
  EXPECT_EQ(far.p().talk.History[0].To, "ANTENNA-TENT-3");
}

// The whole program: RUN with MULT on the station's server.
class TalkOperating : public Scenario {
 protected:
  TalkOperating() {
    fake.platform().station = &link;
    // News on the link becomes a platform event one millisecond later, which is how the main loop
    // learns that something has come from the station.
    link.OnNews([this] { fake.NewsAt(fake.NowMs() + 1, News::kStation); });
    fake.SetClock({2027, 1, 2, 16, 42, 0});
    fake.SetIdleLimitMs(100);
    link.State();  // both connected from the start
    mult.State();
  }
  std::vector<StationAnnouncement> TalkHeardByMult() {
    std::vector<StationAnnouncement> talk;
    // Filtered by topic, so that announcements of other kinds do not upset the count of messages.
    for (const StationAnnouncement& a : mult.Announcements()) {
      if (a.topic == kTalkTopic) talk.push_back(a);
    }
    return talk;
  }
  // Every cell of the screen with its colours, and where the cursor stands.
  std::string Cells() {
    // Three characters for each cell: its character, then the foreground and background numbers as
    // letters from 'a', so colour 7 reads "h". The cursor position follows, so two equal strings
    // mean the same picture in the same colours with the cursor in the same place.
    std::string out;
    for (int y = 1; y <= TextScreen::kRows; ++y) {
      for (int x = 1; x <= TextScreen::kCols; ++x) {
        const TextScreen::Cell& c = fake.screen().At(x, y);
        out += {static_cast<char>(c.ch), static_cast<char>('a' + c.fg), static_cast<char>('a' + c.bg)};
      }
    }
    return out + std::to_string(fake.screen().CursorScreenX()) + "," + std::to_string(fake.screen().CursorScreenY());
  }

  FakeStationServer server;
  FakeStationLink link{server, "RUN"};
  FakeStationLink mult{server, "MULT"};
};

TEST_F(TalkOperating, TheQsoInProgressComesThroughTheEditorAsItWas) {
  std::string before;
  std::string entry_row;
  EntryLine typed;
  Type("ua3aaa 5");
  // Nothing runs until RunOperating: keys and checks are queued in order, and this lambda fills
  // the variables once the main loop has taken the keys before it. They are captured by reference
  // and must outlive the run.
  fake.Do([&] {
    before = Cells();
    entry_row = fake.Row(kEntryRow);
    typed = program.entry;
  });
  PressExt(key::kAltG);
  Type("K3LR calling you on 20");
  fake.Do([&] {
    EXPECT_EQ(fake.TextIn(area::kTalkLine, 1, 31), " To ALL: K3LR calling you on 20");
    EXPECT_EQ(fake.Row(kEntryRow), entry_row) << "the entry line stays in view";
  });
  Press(key::kEnter);
  // Queued twice, once after a message was sent and once after Esc, since both ways out of the
  // editor must restore the screen and the entry line.
  const auto as_it_was = [&] {
    EXPECT_EQ(Cells(), before) << fake.ScreenDump();
    EXPECT_EQ(program.entry, typed);
  };
  fake.Do(as_it_was);
  // Esc drops what was typed: nothing goes out.
  PressExt(key::kAltG);
  Type("never mind");
  Press(key::kEsc);
  fake.Do(as_it_was);
  // Back in the entry line, Enter logs the contact typed before the editor was opened; the summary
  // list checked at the end shows that it was still complete.
  Press(key::kEnter);
  RunOperating();

  const std::vector<StationAnnouncement> talk = TalkHeardByMult();
  // Exactly one message: the text dropped with Esc never reached the server.
  ASSERT_EQ(talk.size(), 1u);
  EXPECT_EQ(talk[0].station, "RUN");
  EXPECT_EQ(DecodeTalk(talk[0].text), (TalkMessage{"RUN", "*", "K3LR calling you on 20"}));
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 1u);
  EXPECT_EQ(program.contest.QsoSummaryList.back().Call.substr(0, 6), "UA3AAA");

}

TEST_F(TalkOperating, TheHistoryShowsSentAndHeardAndAKeyPutsTheScreenBack) {
  std::string before;
  fake.Do([&] { mult.Announce(std::string(kTalkTopic), EncodeTalk({"MULT", "RUN", "K3LR calling you on 20"})); });
  // A key the entry line does nothing with ends the wait the talk comes in.
  fake.Pause(20);
  PressExt(key::kRight);
  fake.Do([&] { EXPECT_EQ(fake.TextIn(area::kNeededMults, 1, 25), "16:42 MULT: K3LR calling "); });
  PressExt(key::kAltG);
  Type("thanks");
  Press(key::kEnter);
  Type("ua3");
  // Taken after the notice has appeared and "ua3" is typed, so the comparison below covers both
  // the notice and the unfinished call.
  fake.Do([&] { before = Cells(); });
  PressExt(key::kAltR);
  fake.Do([&] {
    EXPECT_EQ(fake.Row(2).substr(0, 40), " 16:42 MULT>RUN: K3LR calling you on 20 ");
    EXPECT_EQ(fake.Row(3).substr(0, 23), " 16:42 RUN>ALL: thanks ");
  });
  Type("a");  // closes it, and is not typed
  fake.Do([&] { EXPECT_EQ(Cells(), before) << fake.ScreenDump(); });
  RunOperating();
  // Still three letters: the "a" that closed the history was used up there.
  EXPECT_EQ(program.entry.Call, "UA3");
}

// Without the shared log the keys do nothing at all.
TEST_F(Scenario, TalkKeysChangeNothingForAPcAlone) {
  // The base fixture sets no station link. Equal dumps show that neither key opened anything, and
  // the call at the end shows that neither left a character in the entry line.
  std::string before;
  Type("ua3");
  fake.Do([&] { before = fake.ScreenDump(); });
  PressExt(key::kAltG);
  PressExt(key::kAltR);
  fake.Do([&] { EXPECT_EQ(fake.ScreenDump(), before); });
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_EQ(program.entry.Call, "UA3");
}

}  // namespace
}  // namespace kolvarn::testing
