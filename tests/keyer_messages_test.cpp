// The Morse table, Texts.lst reading and writing, and the message editor.
#include <gtest/gtest.h>

#include "keyer/morse.h"
#include "platform/keys.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn::testing {
namespace {

// A pattern is a string of element lengths in dots, 1 for a dot and 3 for a dash, so A is "13". A
// character without Morse gives an empty pattern, and so do lower-case letters and codes past the
// table such as 200.
TEST(MorseTableTest, PatternsAndCharactersWithoutMorse) {
  MorseTable t;
  BuildMorseTable(t);
  const std::pair<uint8_t, std::string_view> cases[] = {
      {'A', "13"},    {'B', "3111"},   {'Q', "3313"},   {'Z', "3311"},  {'0', "33333"},
      {'1', "13333"}, {'9', "33331"},  {'/', "31131"},  {'?', "113311"}, {'"', "11131"},
      {'\'', "11131"}, {'#', ""},      {'$', ""},       {'+', ""},      {'-', ""},
      {',', ""},      {'.', ""},       {'=', ""},       {'@', ""},      {':', ""},
      {'a', ""},      {'[', ""},       {' ', ""},       {200, ""},
  };
  for (const auto& [ch, pattern] : cases) EXPECT_EQ(MorsePattern(t, ch), pattern) << ch;
  int letters_and_digits = 0;
  // 34 is the double quote and 90 is Z, the range the patterns are checked over. The count catches
  // a stray or missing entry that the samples above would not show.
  for (int c = 34; c <= 90; ++c) {
    const std::string& pattern = t.Pattern[c];
    EXPECT_LE(pattern.size(), 6u);
    EXPECT_EQ(pattern.find_first_not_of("13"), std::string::npos);
    letters_and_digits += !pattern.empty();
  }
  // 26 letters, 10 digits, the slash and question mark, and the two quote characters, 40 in all.
  EXPECT_EQ(letters_and_digits, 26 + 10 + 2 + 2);
}

TEST(CwMessagesTest, ReadingRules) {
  struct Case {
    std::string_view line;
    std::string_view message;
  };
  // A line is cut to 24 characters before the colon is used, so a colon in 23rd place still leaves
  // one character of message, one in 24th place leaves none, and one in 25th place is cut off.
  // Blanks after the colon are dropped, then the message is cut to 18.
  const Case cases[] = {
      {"F1:  CQ TEST $ $", "CQ TEST $ $"},
      {"F1:CQ TEST $ $", "CQ TEST $ $"},
      {"F1   CQ TEST", ""},                             // no colon
      {"a long label of 25 chars:X", ""},                // colon is the 25th character
      {"a long label of 24 char:X", ""},                 // colon is the 24th: nothing after it counts
      {"label of 23 characters:X", "X"},
      {"F1: 1234567890123456789012", "1234567890123456789"},  // cut at 24 characters
      {"F:1234567890123456789012", "123456789012345678"},      // cut to 18
      {"x: a:b", "a:b"},                                // only the first colon separates
      {"F1:  tu lower", "tu lower"},                    // stored as read
  };
  for (const Case& c : cases) {
    CwMessages m;
    ParseCwMessages(std::string(c.line) + "\r\n", m);
    std::string expected(c.message);
    // A slot holds 18 characters, so an expected text written out longer is shortened the same way
    // before comparing.
    if (expected.size() > 18) expected.resize(18);
    EXPECT_EQ(m.Slot[1], expected) << c.line;
  }
}

TEST(CwMessagesTest, LineNumberDecidesTheSlotAndOnlyFourteenCount) {
  std::string content;
  for (int k = 1; k <= 16; ++k) content += "any label: M" + std::to_string(k) + "\r\n";
  CwMessages m;
  m.Slot[15] = "kept";
  ParseCwMessages(content, m);
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(m.Slot[k], std::string("M").append(std::to_string(k)));
  EXPECT_EQ(m.Slot[15], "kept");

  // Slot 3 still holds "M3" from the first parse, so finding it empty shows that the parser clears
  // slots the new file has no line for. The last line needs no line end.
  ParseCwMessages("F1: A\nF2: B", m);  // short file, LF ends: the rest stays empty
  EXPECT_EQ(m.Slot[2], "B");
  EXPECT_EQ(m.Slot[3], "");
}

TEST(CwMessagesTest, InsMessageIsStationBlankNumber) {
  CwMessages m;
  DeriveInsMessage(m);
  EXPECT_EQ(m.Slot[15], " ");
  m.Slot[5] = "@";
  m.Slot[2] = "5NN #";
  DeriveInsMessage(m);
  EXPECT_EQ(m.Slot[15], "@ 5NN #");
  // 12 characters, the blank and 10 more make 23, and the result is cut to 18, which leaves room
  // for five characters of the second part.
  m.Slot[5] = "123456789012";
  m.Slot[2] = "ABCDEFGHIJ";
  DeriveInsMessage(m);
  EXPECT_EQ(m.Slot[15], "123456789012 ABCDE");
}

TEST(CwMessagesTest, WrittenFileHasEighteenLinesAndReadsBack) {
  CwMessages m;
  for (int k = 1; k <= 14; ++k) m.Slot[k] = "MSG " + std::to_string(k);
  m.Slot[3] = "  LEAD";
  m.Slot[7] = "";
  const std::string file = FormatCwMessages(m);
  const std::vector<std::string> lines = CrLfLines(file);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  EXPECT_EQ(lines[0], "F1:  MSG 1");
  EXPECT_EQ(lines[8], "F9:  MSG 9");
  // Labels are padded to five columns so the messages line up: "F1:" takes two blanks and "F10:"
  // one. The reader drops blanks after the colon, which is why a message's own leading blanks do
  // not survive.
  EXPECT_EQ(lines[9], "F10: MSG 10");
  EXPECT_EQ(lines[10], " + : MSG 11");
  EXPECT_EQ(lines[11], " - : MSG 12");
  EXPECT_EQ(lines[12], " \\ : MSG 13");
  EXPECT_EQ(lines[13], " ~ : MSG 14");
  EXPECT_EQ(lines[14], "Ins = F5 + F2");
  EXPECT_EQ(lines[15], std::string(56, '_'));
  EXPECT_EQ(lines[16], "");
  EXPECT_EQ(lines[17], std::string(56, '_'));

  CwMessages back;
  ParseCwMessages(file, back);
  for (int k = 1; k <= 14; ++k) {
    EXPECT_EQ(back.Slot[k], k == 3 ? "LEAD" : m.Slot[k]) << k;  // leading blanks are lost
  }
}

TEST(CwMessagesTest, DefaultFileHasContestMessagesWithMacros) {
  TempDir dir;
  CopyDataFile("Texts.lst");
  FakePlatform fake;
  Program p(fake.platform());
  LoadCwMessages(p);
  EXPECT_NE(p.messages.Slot[1].find("TEST"), std::string::npos);
  EXPECT_NE(p.messages.Slot[1].find('$'), std::string::npos);
  EXPECT_NE(p.messages.Slot[2].find('#'), std::string::npos);
  EXPECT_NE(p.messages.Slot[5].find('@'), std::string::npos);
  EXPECT_NE(p.messages.Slot[10].find("TEST"), std::string::npos);
  EXPECT_EQ(p.messages.Slot[11].substr(0, 2), "TU");
  // Loading also derives the Ins message. The plain join matches only while it is no longer than
  // 18 characters, so longer default texts in slots 5 and 2 would break this line.
  EXPECT_EQ(p.messages.Slot[15], p.messages.Slot[5] + " " + p.messages.Slot[2]);
  // The shipped file is already in the editor's own format.
  EXPECT_EQ(FormatCwMessages(p.messages), ReadFileOrEmpty("Texts.lst"));
}

// No test here puts a Texts.lst in place before loading, and that is what leads to the
// missing-file notice.
class MessageFileScenario : public Scenario {};

TEST_F(MessageFileScenario, MissingFileGivesTheNoticeAndEmptyMessages) {
  program.messages.Slot[4] = "old";
  program.messages.Slot[15] = "old";
  fake.Pause(1);  // typed once the notice is up
  Press(' ');
  LoadCwMessages(program);
  // A failed load still empties the numbered messages, so old texts cannot be sent by mistake, but
  // it returns without touching slot 15.
  EXPECT_EQ(program.messages.Slot[4], "");
  EXPECT_EQ(program.messages.Slot[15], "old");  // not derived after a failed load
  EXPECT_EQ(fake.Tones().front().hz, 540u);
  EXPECT_EQ(fake.PendingKeys(), 0u);
  EXPECT_EQ(fake.TextIn(area::kMessagesNotice, 1, 30), std::string(30, ' '));  // notice erased
}

TEST_F(MessageFileScenario, AltXOnTheMissingFileNoticeEndsTheProgram) {
  fake.Pause(1);
  PressExt(key::kAltX);
  try {
    LoadCwMessages(program);
    // Without this the test would pass if the load simply returned, since the check in the handler
    // would never run.
    FAIL() << "expected the program to end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

TEST_F(MessageFileScenario, NoticeText) {
  // Seen before the key is read: the script's first key is an extended key
  // whose second byte is never reached, so the notice is still on screen when
  // the script ends.
  fake.Press(0);
  try {
    LoadCwMessages(program);
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(fake.TextIn(area::kMessagesNotice, 1, 29), "FILE \"Texts.lst\" IS NOT FOUND");
  EXPECT_EQ(fake.TextIn(area::kMessagesNotice, 2, 29), "(needed only for  CW sending)");
  EXPECT_EQ(fake.TextIn(area::kMessagesNotice, 3, 29), " OK ?    Any key to continue,");
  EXPECT_EQ(fake.TextIn(area::kMessagesNotice, 4, 26), "        \"Alt+X\" to EXIT...");
  EXPECT_EQ(fake.FgIn(area::kMessagesNotice), 14);
}

// Gives the editor short messages that name their own slot, and one longer text in slot 2 so that
// moves between lines of different length can be tested.
class MessageEditorTest : public Scenario {
 protected:
  void SetUp() override {
    for (int k = 1; k <= 14; ++k) program.messages.Slot[k] = std::string("M").append(std::to_string(k));
    program.messages.Slot[2] = "LONGER TEXT 2";
  }
  // The index is one less than the slot: element 0 is the line for F1.
  std::vector<std::string> SavedLines() { return CrLfLines(ReadFileOrEmpty("Texts.lst")); }
};

TEST_F(MessageEditorTest, EditsAreUpperCasedLimitedAndSavedOnEsc) {
  Type("a b");                 // at the end of M1
  Press(key::kEsc);
  EditCwMessages(program);
  EXPECT_EQ(program.messages.Slot[1], "M1A B");
  const auto lines = SavedLines();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "F1:  M1A B");
  EXPECT_EQ(lines[1], "F2:  LONGER TEXT 2");
}

TEST_F(MessageEditorTest, NineteenthCharacterIsRefusedAndOnlyListedCharactersGoIn) {
  PressExt(key::kDown);
  PressExt(key::kDown);  // line 3, "M3"
  // "M3" and these 16 characters fill the 18 places, so the X that follows has nowhere to go.
  Type("1234567890123456");  // 18 characters now
  Type("X");                 // refused
  Press(key::kEnter);
  EditCwMessages(program);
  EXPECT_EQ(program.messages.Slot[3], "M31234567890123456");
  Type("!%&*<>,.;:=[]");       // none of these is accepted
  PressExt(key::kAltT);
  EditCwMessages(program);
  EXPECT_EQ(program.messages.Slot[1], "M1");
}

TEST_F(MessageEditorTest, CursorKeysAndDeletion) {
  struct Case {
    std::vector<Key> keys;
    int slot;
    std::string_view result;
  };
  const Case cases[] = {
      {{Key::Ext(key::kHome), Key{'X'}}, 1, "XM1"},
      {{Key::Ext(key::kDel)}, 1, "M1"},  // Del at the end changes nothing
      {{Key::Ext(key::kHome), Key::Ext(key::kDel)}, 1, "1"},
      {{Key{key::kBackspace}, Key{key::kBackspace}, Key{key::kBackspace}}, 1, ""},
      {{Key::Ext(key::kLeft), Key::Ext(key::kLeft), Key::Ext(key::kLeft), Key{'/'}}, 1, "/M1"},
      {{Key::Ext(key::kHome), Key::Ext(key::kRight), Key{'?'}}, 1, "M?1"},
      {{Key::Ext(key::kPgDn), Key{'$'}}, 14, "M1$4"},  // the column is kept
      {{Key::Ext(key::kCtrlEnd), Key::Ext(key::kPgUp), Key{'@'}}, 1, "M1@"},
      {{Key::Ext(key::kCtrlPgDn), Key::Ext(key::kDown), Key{'#'}}, 14, "M1#4"},
      // From the end of a long line to a shorter one: the end of the shorter line.
      {{Key::Ext(key::kDown), Key::Ext(key::kEnd), Key::Ext(key::kDown), Key{'-'}}, 3, "M3-"},
      // The column is kept when the next line is long enough.
      {{Key::Ext(key::kHome), Key::Ext(key::kRight), Key::Ext(key::kDown), Key{'+'}}, 2,
       "L+ONGER TEXT 2"},
  };
  for (const Case& c : cases) {
    // Called again by hand because the rows share one program, and the previous row's edit would
    // otherwise still be in the messages.
    SetUp();
    for (const Key& k : c.keys) fake.Press(k);
    Press(key::kEnter);
    EditCwMessages(program);
    EXPECT_EQ(program.messages.Slot[c.slot], c.result) << "case for slot " << c.slot;
  }
}

TEST_F(MessageEditorTest, InsMessageIsDerivedAndTheScreenRestored) {
  // The editor draws over the help panel and the oblast window, so it must leave both marked as
  // hidden; flags left true would claim something that is no longer on the screen. The check list
  // gets its top, capacity and rows set anew as well.
  program.help.HelpVisible = true;
  program.op.OblastWindowShown = true;
  program.op.CheckListTop = 15;
  PressExt(key::kDown);
  PressExt(key::kDown);
  PressExt(key::kDown);
  PressExt(key::kDown);  // line 5
  Type("Z");
  PressExt(key::kAltX);
  EditCwMessages(program);
  // "M5Z", a blank and the 13 characters of slot 2 make 17, so nothing is cut here.
  EXPECT_EQ(program.messages.Slot[15], "M5Z LONGER TEXT 2");
  EXPECT_FALSE(program.help.HelpVisible);
  EXPECT_FALSE(program.op.OblastWindowShown);
  EXPECT_EQ(program.op.CheckListTop, 2);
  EXPECT_EQ(program.op.CheckListCapacity, 33);
  EXPECT_EQ(program.op.CheckListRows, 17);
  EXPECT_EQ(fake.TextAt(area::kHelpKey, 12), "Alt+H = Help");
}

TEST_F(MessageEditorTest, DrawsLabelsAndMessages) {
  fake.Press(0);  // the script ends inside the editor, with everything drawn
  try {
    EditCwMessages(program);
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(fake.TextAt(55, 1, 24), "  SENDING TEXTs EDITION:");
  EXPECT_EQ(fake.TextAt(55, 2, 1), "\xC9");
  // A message stands on the row two below its slot number: slot 1 on row 3, slot 14 on row 16. The
  // derived Ins line follows on row 17.
  EXPECT_EQ(fake.TextAt(57, 3, 2), "F1");
  EXPECT_EQ(fake.TextAt(57, 12, 3), "F10");
  EXPECT_EQ(fake.TextAt(56, 15, 2), " \\");
  EXPECT_EQ(fake.TextAt(56, 17, 3), "Ins");
  EXPECT_EQ(fake.TextAt(61, 3, 2), "M1");
  EXPECT_EQ(fake.TextAt(61, 4, 13), "LONGER TEXT 2");
  EXPECT_EQ(fake.TextAt(61, 16, 3), "M14");
  EXPECT_EQ(fake.TextAt(61, 17, 9), "= F5 + F2");
  EXPECT_EQ(fake.TextAt(55, 19, 19), "      $ = Own Call,");
  EXPECT_EQ(fake.TextAt(55, 20, 23), "  @ = Stn,  # = Sent Nr");
  EXPECT_EQ(fake.BgAt(60, 10), 7);
  EXPECT_EQ(fake.FgAt(57, 3), 0);
}

}  // namespace
}  // namespace kolvarn::testing
