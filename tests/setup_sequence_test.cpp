// The whole setup sequence through the real program: MOLV.ini, the screens in
// order, the previous-setup shortcut, and the new log started without risk to
// the old one.
#include "setup/setup_sequence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "core/main_loop.h"
#include "logfile/log_format.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/keys.h"
#include "fault_injection.h"
#include "scenario.h"
#include "screen/layout.h"
#include "setup/config.h"

namespace kolvarn {
namespace {

// The setup form by its names: an answer and the previous-setup hint on a question's row.
Place Answer(int row) { return {setup_area::kAnswerLeft, row}; }
// The column the previous-setup hint starts in. Tests read 29 characters from here, the length of
// kHint.
Place Hint(int row) { return {setup_area::kPreviousHintColumn, row}; }

using testing::kScriptEndedCode;
using testing::PermissionsBindRoot;
using testing::ReadFileOrEmpty;
using testing::Scenario;
using testing::WriteFileBytes;

constexpr const char* kHint = "CTRL+ENTER for previous setup";

// The reference files the program ships with, so no missing-file notice takes a key.
void CopyShippedDataFiles() {
  // A file absent from the source tree's data folder is passed over without failing the test. Its
  // notice would then take a key and shift the rest of a script by one.
  for (const char* name : {"Texts.lst", "DXCC.lst", "Stns.dta"}) {
    if (FileExists(std::string(KOLVARN_SOURCE_DIR) + "/data/" + name)) testing::CopyDataFile(name);
  }
}

// Keys are queued before the run and taken in order. When they run out, the run ends with
// kScriptEndedCode, so progress.SetupState then tells which screen was still waiting for a key.
class SetupSequence : public Scenario {
 protected:
  void SetUp() override {
    CopyShippedDataFiles();
    // Queued once, ahead of the test body's keys. A test that runs a second Program on the same
    // fake must press a key for that run's notice itself.
    Press(' ');  // any key past the free-memory notice
  }
  // Types through the screens after the station screen, keeping what is there.
  void AcceptEntryToAddress() {
    // The station screen must already have been left with a call that has no log, or this Enter
    // answers a different question.
    Press(key::kEnter);                    // " log is not found. OK?"
    Press(key::kEnter);                    // entry category
    Type("Hans");
    Press(key::kEnter);                    // name
    Press(key::kEnter);                    // e-mail
    // The address takes one Enter per typed line and one more on the empty line that ends it: two
    // Enters here, three where a test also types a city.
    Type("Street 1");
    Press(key::kEnter);
    Press(key::kEnter);                    // address
  }
};

TEST_F(SetupSequence, MolvIniSettingsReachTheScreensAndWritelogSkipsThePort) {
  // The second line is read by column: 6 is the band, the next two 2s are mode and logging mode,
  // the fourth digit is the CW port and 15 is the category index, here SWL. The empty third line
  // is the sent number. In the fourth, 9 is the speed index and 5 the PTT delay.
  WriteFileBytes("MOLV.ini", "DL1ABC\r\n622215\r\n\r\nOAN 9 5\r\n");
  Press(key::kEnter);  // station: DL1ABC kept
  AcceptEntryToAddress();
  Press(key::kEnter);  // logging: WRITELOG from the file
  EXPECT_EQ(Run().code, kScriptEndedCode);
  const StationSetup& s = program.setup;
  EXPECT_EQ(s.OwnCall, "DL1ABC");
  EXPECT_EQ(s.Band, 6);
  EXPECT_EQ(s.Mode, kSsb);
  EXPECT_EQ(s.LoggingMode, kWritelog);
  EXPECT_EQ(s.CwPort, 7) << "no port in WRITELOG";
  EXPECT_EQ(s.EntryCategory, "SWL");
  EXPECT_EQ(s.SpeedIndex, 9);
  EXPECT_EQ(s.PttDelay, 5);
  SaveConfiguration(s);
  // Index 1 is the second line. Only the port column differs from what was read: the file's 2 was
  // replaced by 7, the value for no port, so 622215 comes back as 622715.
  EXPECT_EQ(testing::CrLfLines(ReadFileOrEmpty("MOLV.ini"))[1], "622715");
}

TEST_F(SetupSequence, EveryScreenInOrderWithAllValuesLeftOnScreen) {
  // Typed in lower case on purpose: the field is expected to show it in capitals. There is no
  // MOLV.ini here, so nothing has to be cleared first.
  Type("dl1abc");
  Press(key::kEnter);
  Press('y');  // no log yet: start one
  // One step down from the starting category, index 3 (SOMB-MIX), gives index 4, SOMB-CW-LP, as
  // checked at the end.
  PressExt(key::kDown);
  Press(key::kEnter);
  Type("Hans Muster");
  Press(key::kEnter);
  Type("hm@example.org");
  Press(key::kEnter);
  Type("Hauptstr. 1");
  Press(key::kEnter);
  Type("Berlin");
  Press(key::kEnter);
  Press(key::kEnter);
  Press(key::kEnter);  // OPERATING
  EXPECT_EQ(Run().code, kScriptEndedCode) << fake.ScreenDump();
  EXPECT_EQ(program.progress.SetupState, 7) << "waiting on the CW port screen";
  EXPECT_EQ(fake.TextAt(Answer(setup_area::kStationRow), 8), " DL1ABC ");
  EXPECT_EQ(fake.TextAt(Answer(setup_area::kEntryRow), 12), " SOMB-CW-LP ");
  EXPECT_EQ(fake.TextAt(Answer(setup_area::kNameRow), 13), " Hans Muster ");
  EXPECT_EQ(fake.TextAt(Answer(setup_area::kEmailRow), 16), " hm@example.org ");
  EXPECT_EQ(fake.TextAt(Answer(setup_area::kAddressRow), 13), " Hauptstr. 1 ");
  EXPECT_EQ(fake.TextAt(15, 10, 8), " Berlin ");
  EXPECT_EQ(fake.TextAt(Answer(setup_area::kLoggingRow), 11), " OPERATING ");
  for (int row = 5; row <= 12; ++row) {
    // Row 11 follows Berlin on row 10 and is the address line left empty, so it has no answer
    // whose colours could be checked.
    if (row == 11) continue;
    EXPECT_EQ(fake.FgAt(17, row), 15) << row;
    EXPECT_EQ(fake.BgAt(17, row), 0) << row;
  }
  EXPECT_EQ(fake.TextIn(setup_area::kCwPortLabel, 1, 8), "CW port:");
  EXPECT_EQ(fake.TextIn(setup_area::kGreeting, 1, 26), "GOOD LUCK IN THE CONTEST !");
  EXPECT_EQ(program.setup.EntryCategoryIndex, 4);
}

TEST_F(SetupSequence, PreviousSetupOfferedOnlyForACompleteMolvIni) {
  WriteFileBytes("MOLV.ini", "DL1ABC\r\n");
  Press(key::kCtrlEnter);
  EXPECT_EQ(Run().code, kScriptEndedCode);
  // The own call alone counts 1. Elsewhere in these tests a complete MOLV.ini counts 3, and a log
  // head with one usable item brings that to 4.
  EXPECT_EQ(program.progress.SetupScore, 1);
  EXPECT_EQ(program.progress.SetupState, 1) << "Ctrl+Enter refused";
  EXPECT_NE(fake.TextAt(Hint(setup_area::kStationRow), 29), kHint);
}

TEST_F(SetupSequence, CompleteMolvIniShowsTheHintButAMissingLogMeansEveryScreen) {
  WriteFileBytes("MOLV.ini", "DL1ABC\r\n4111 3\r\n042\r\nT191425\r\n");
  // No key follows the one for the free-memory notice, so the run stops on the station screen. The
  // hint therefore depends on MOLV.ini alone at this point, before a log has been looked for.
  EXPECT_EQ(Run().code, kScriptEndedCode);
  EXPECT_EQ(program.progress.SetupScore, 3);
  EXPECT_EQ(fake.TextAt(Hint(setup_area::kStationRow), 29), kHint);
}

// A log head as an earlier run wrote it, with the given number of the three
// items that count for the previous setup (name, e-mail, address).
std::string EarlierLog(int items) {
  // The items add up in a fixed order: 2 means name and e-mail, 3 adds the address. The text comes
  // from the program's own formatter, so these heads follow any change of the log format.
  StationSetup earlier;
  earlier.OwnCall = "DL1ABC";
  if (items >= 1) earlier.OperatorName = "Hans";
  if (items >= 2) earlier.Email = "hans@example.org";
  if (items >= 3) earlier.Address[0] = "Hauptstr. 1";
  return FormatLogHeader(earlier);
}

TEST_F(SetupSequence, CtrlEnterSkipsEveryScreenWhenMolvIniAndTheLogHeadAreComplete) {
  // Two items are the least that allow the shortcut, three are all of them. Both rounds share one
  // folder, so the second also replaces the backup left by the first.
  for (const int items : {2, 3}) {
    SCOPED_TRACE(items);
    Program p(fake.platform());
    // Written anew in each round, like the log below, because the run before has already replaced
    // the old log. The 7 in the port column means no port, and the 3 after it is the category
    // index.
    WriteFileBytes("MOLV.ini", "DL1ABC\r\n4117 3\r\n042\r\nT191425\r\n");
    const std::string old = EarlierLog(items);
    WriteFileBytes("DL1ABC.log", old);
    if (items > 2) Press(' ');  // the free-memory notice of this second run
    Press(key::kCtrlEnter);
    EXPECT_EQ(RunProgram(p).code, kScriptEndedCode) << fake.ScreenDump();
    // The whole setup is done: the script ran out after the last screen, not on one of them.
    EXPECT_EQ(p.progress.SetupState, 20);
    EXPECT_EQ(p.setup.OperatorName, "Hans");
    EXPECT_EQ(p.setup.SentNumber, "042") << "no prompt: the saved number goes on";
    EXPECT_EQ(p.op.SentSerial, 42) << "and the count follows it";
    EXPECT_EQ(ReadFileOrEmpty("DL1ABC.bak"), old);
    EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log"), FormatLogHeader(p.setup));
    EXPECT_NE(ReadFileOrEmpty("DL1ABC.log").find("\r\nEntry    : SOMB-MIX\r\n"), std::string::npos)
        << "the category the saved index names, though its screen was skipped";
  }
}

TEST_F(SetupSequence, ALogHeadNamingAnotherStationIsCarriedOverWithoutBeingTouched) {
  WriteFileBytes("MOLV.ini", "DL1ABC\r\n4117 3\r\n042\r\nT191425\r\n");
  std::string old = EarlierLog(2);
  // Only the first occurrence, the call in the head, is changed. The file keeps the name that
  // MOLV.ini's call leads to, so file name and head now disagree.
  old.replace(old.find("DL1ABC"), 6, "DL1ABC/P");
  WriteFileBytes("DL1ABC.log", old);
  Press(key::kCtrlEnter);
  EXPECT_EQ(Run().code, kScriptEndedCode);
  // The head's call wins over MOLV.ini's. New files are named after it with the slash turned into
  // a dash, and the log that was read stays in place while its content becomes the backup.
  EXPECT_EQ(program.setup.OwnCall, "DL1ABC/P");
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log"), old);
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC-P.bak"), old);
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC-P.log"), FormatLogHeader(program.setup));
}

TEST_F(SetupSequence, CtrlEnterRefusedWhenTheLogHeadHasOnlyOneItem) {
  WriteFileBytes("MOLV.ini", "DL1ABC\r\n4117 3\r\n042\r\nT191425\r\n");
  WriteFileBytes("DL1ABC.log", EarlierLog(1));
  // The key still accepts the station field. Only then is the log head read and found one item
  // short, so the sequence goes on to the entry screen and the hint disappears.
  Press(key::kCtrlEnter);
  EXPECT_EQ(Run().code, kScriptEndedCode);
  EXPECT_EQ(program.progress.SetupScore, 4);
  EXPECT_EQ(program.progress.SetupState, 2) << "waiting on the entry screen";
  EXPECT_EQ(fake.TextIn(setup_area::kEntryLabel, 1, 6), "Entry:");
  EXPECT_NE(fake.TextAt(Hint(setup_area::kEntryRow), 29), kHint);
}

TEST_F(SetupSequence, ChangedOwnCallEmptiesTheSentNumberAndForcesEveryScreen) {
  WriteFileBytes("MOLV.ini", "DL1ABC\r\n4111 3\r\n042\r\nT191425\r\n");
  // Esc empties the pre-filled field; without it the new call would be appended to the old one.
  Press(key::kEsc);
  Type("UA9XYZ");
  // With the call changed this works like a plain Enter: the log prompt comes next, which is what
  // AcceptEntryToAddress expects first.
  Press(key::kCtrlEnter);
  AcceptEntryToAddress();
  Press(key::kEnter);  // logging
  EXPECT_EQ(Run().code, kScriptEndedCode);
  EXPECT_EQ(program.setup.OwnCall, "UA9XYZ");
  EXPECT_EQ(program.progress.SetupScore, 0);
  EXPECT_EQ(program.progress.SetupState, 7) << "every screen, up to the CW port";
  EXPECT_NE(program.setup.SentNumber, "042");
}

// Typing into the pre-filled station field appends (G4OLDG4NEW); Esc at the
// prompt that follows goes back to the field as it was, instead of leaving only
// a new log under the wrong call or the end of the program.
TEST_F(SetupSequence, EscAtLogNotFoundGoesBackToTheStationField) {
  WriteFileBytes("MOLV.ini", "G4OLD\r\n4111 3\r\n042\r\nT191425\r\n");
  Type("G4NEW");
  Press(key::kEnter);
  // A queued step runs between the keys around it, so it sees the prompt after Enter and before
  // Esc. Checks placed after Run() would see only the last screen.
  fake.Do([this] {
    EXPECT_EQ(fake.TextAt(16, 6, 32), "G4OLDG4NEW log is not found. OK?");
    EXPECT_EQ(fake.TextAt(16, 7, 54), "Y or Enter: start a new log   Esc: type the call again");
  });
  Press(key::kEsc);
  fake.Do([this] {
    EXPECT_EQ(fake.TextAt(15, 5, 7), " G4OLD ") << fake.ScreenDump();
    EXPECT_EQ(fake.TextAt(33, 5, 29), kHint) << "the previous setup is offered again";
    EXPECT_EQ(fake.TextAt(16, 7, 54), std::string(54, ' '));
  });
  Press(key::kEsc);  // empties the field
  Type("G4NEW");
  Press(key::kEnter);
  Press('y');
  EXPECT_EQ(Run().code, kScriptEndedCode);
  EXPECT_EQ(program.setup.OwnCall, "G4NEW");
  EXPECT_EQ(program.progress.SetupState, 2) << "on to the entry screen";
  // The name looked for is the first eight characters of the mistaken call G4OLDG4NEW.
  EXPECT_FALSE(FileExists("G4OLDG4N.log"));
}

TEST_F(SetupSequence, ShiftTabOnTheNameScreenRedrawsTheCategoryList) {
  Type("DL1ABC");
  Press(key::kEnter);
  Press(key::kEnter);
  Press(key::kEnter);
  // The earlier Enters left the station screen, the missing-log prompt and the category, so this
  // key arrives on the name screen.
  PressExt(key::kShiftTab);
  EXPECT_EQ(Run().code, kScriptEndedCode);
  EXPECT_EQ(program.progress.SetupState, 2);
  // The category list is drawn over the rows of the later answers, starting on the name row, so
  // going back has to paint it there again.
  EXPECT_EQ(fake.TextAt(Answer(setup_area::kNameRow), 8), " SOMB-SB");
  EXPECT_EQ(fake.TextAt(15, 20, 4), " SWL");
  // Bytes 0x18 and 0x19 are the up and down arrows in code page 437. The space after each also
  // ends the hex escape, which would otherwise take in a following hex digit.
  EXPECT_EQ(fake.TextIn(setup_area::kEntryLabel, 2, 6), " \x18 \x19  ") << "name label gone, entry arrows back";
}

TEST_F(SetupSequence, AltXOnASetupScreenEndsWithoutTouchingFiles) {
  WriteFileBytes("MOLV.ini", "DL1ABC\r\n4111 3\r\n042\r\nT191425\r\n");
  WriteFileBytes("DL1ABC.log", "old log\r\n");
  Press(key::kEnter);
  PressExt(key::kAltX);
  // A chosen exit gives 0, which tells it apart from a script that merely ran out of keys.
  EXPECT_EQ(Run().code, 0);
  EXPECT_EQ(ReadFileOrEmpty("MOLV.ini"), "DL1ABC\r\n4111 3\r\n042\r\nT191425\r\n");
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log"), "old log\r\n");
}

// These tests call StartNewLog directly, without any screens. The setup is filled in by hand, and
// a test with an old log must set progress.LogExists itself.
class NewLog : public Scenario {
 protected:
  void SetUp() override {
    program.setup.OwnCall = "DL1ABC";
    program.setup.OperatorName = "Hans";
  }
};

TEST_F(NewLog, WithoutAnOldLogTheHeadIsWritten) {
  StartNewLog(program);
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log"), FormatLogHeader(program.setup));
  EXPECT_FALSE(FileExists("DL1ABC.bak"));
  EXPECT_FALSE(FileExists("DL1ABC.log.tmp"));
}

TEST_F(NewLog, TheOldLogBecomesTheBackupReplacingAnOlderOne) {
  const std::string old = "old head\r\nsome line\r\n<END-OF-FILE>\r\n";
  WriteFileBytes("DL1ABC.log", old);
  // Made read-only below: replacing a file by renaming needs write permission on the folder, not
  // on the file, so an old protected backup must not stop the new one.
  WriteFileBytes("DL1ABC.bak", "older backup\r\n");
  ::chmod("DL1ABC.bak", 0444);
  program.progress.LogExists = true;
  StartNewLog(program);
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.bak"), old);
  // Searching with rfind from position 0 can match only at the very start, so the log must begin
  // with the new head but may hold more after it.
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log").rfind(FormatLogHeader(program.setup), 0), 0u);
  EXPECT_FALSE(FileExists("DL1ABC.log.tmp"));
  EXPECT_FALSE(FileExists("DL1ABC.bak.tmp"));
}

TEST_F(NewLog, WhenTheBackupOrTheNewLogCannotBeWrittenTheOldLogIsKept) {
  const std::string old = "old head\r\nQSO line\r\n";
  // The two names fail at different points. Blocking the first stops the backup; blocking the
  // second lets the backup finish and stops the new log. A folder of that name blocks the file
  // even for root, whom permission bits would not stop.
  for (const char* blocked : {"DL1ABC.bak.tmp", "DL1ABC.log.tmp"}) {
    SCOPED_TRACE(blocked);
    WriteFileBytes("DL1ABC.log", old);
    (void)std::remove("DL1ABC.bak");  // absent on the first round
    ::mkdir(blocked, 0755);  // the temporary file cannot be created
    program.progress.LogExists = true;
    try {
      StartNewLog(program);
      ADD_FAILURE() << "should have ended";
    } catch (const ProgramExit& e) {
      EXPECT_NE(e.code, 0);
      EXPECT_NE(e.message.find("DL1ABC.log was left as it was"), std::string::npos) << e.message;
    }
    EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log"), old);
    const std::string bak = ReadFileOrEmpty("DL1ABC.bak");
    // Either outcome is allowed, depending on which step was blocked. A partly written backup is
    // not.
    EXPECT_TRUE(bak.empty() || bak == old) << "a backup, if any, is complete";
    ::rmdir(blocked);
  }
}

// A log that could only fail at the end of setup, or be replaced behind the
// operator's back, is refused as the station screen is left: no other screen,
// no file written.
TEST_F(SetupSequence, AnUnusableLogIsRefusedAsTheStationScreenIsLeft) {
  namespace fs = std::filesystem;
  // Two items make the head complete, so with Ctrl+Enter nothing but the state of the file itself
  // stands in the way of the shortcut.
  const std::string log = EarlierLog(2);
  const struct {
    const char* name;
    void (*make)(const std::string& head);
    const char* said;
  } cases[] = {
      {"dangling link", [](const std::string&) { fs::create_symlink("gone/DL1ABC.log", "DL1ABC.log"); },
       "it is a symbolic link to gone/DL1ABC.log, which does not exist"},
      {"read-only",
       [](const std::string& head) {
         // The content goes in before the mode changes, since an ordinary user could not write it
         // afterwards.
         WriteFileBytes("DL1ABC.log", head);
         ::chmod("DL1ABC.log", 0444);
       },
       "it is read-only"},
      {"second name",
       [](const std::string& head) {
         WriteFileBytes("copy.log", head);
         fs::create_hard_link("copy.log", "DL1ABC.log");
       },
       "it is one of 2 names of one file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so the shipped files have to be copied again and no link or
    // read-only log is left for the next case.
    testing::TempDir folder;
    CopyShippedDataFiles();
    WriteFileBytes("MOLV.ini", "DL1ABC\r\n4117 3\r\n042\r\nT191425\r\n");
    c.make(log);
    Program p(fake.platform());
    // The address comparison picks out the first round, whose notice key SetUp has already queued.
    if (&c != &cases[0]) Press(' ');  // the free-memory notice of a later run
    Press(key::kCtrlEnter);
    const ProgramExit e = RunProgram(p);
    EXPECT_EQ(e.code, 2) << fake.ScreenDump();
    EXPECT_NE(e.message.find(std::string("the log DL1ABC.log cannot be used: ") + c.said), std::string::npos)
        << e.message;
    EXPECT_FALSE(fs::exists("DL1ABC.bak"));
    // exists() follows links, so it is false for the dangling one, which has no content to
    // compare.
    if (fs::exists("DL1ABC.log")) {
      EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log"), log);
    }
  }
}

// Two contest folders whose logs are one file are one contest: while one runs
// the other is refused, whichever of them holds the file.
TEST_F(SetupSequence, ALogLinkedIntoAnotherFolderLocksThatFolderToo) {
  namespace fs = std::filesystem;
  WriteFileBytes("MOLV.ini", "DL1ABC\r\n4117 3\r\n042\r\nT191425\r\n");
  fs::create_directory("other");
  const std::string log = EarlierLog(2);
  WriteFileBytes("other/DL1ABC.log", log);
  fs::create_symlink("other/DL1ABC.log", "DL1ABC.log");
  {
    std::string error;
    // Stands in for another running program. The lock is held until the end of this block, and its
    // release is what lets the second run below succeed.
    const std::unique_ptr<FolderLock> running_there = FolderLock::Take("other", error);
    ASSERT_TRUE(running_there) << error;
    // A separate Program takes the refusal, so the fixture's own is still unused for the second
    // run.
    Program p(fake.platform());
    Press(key::kCtrlEnter);
    const ProgramExit e = RunProgram(p);
    EXPECT_EQ(e.code, 2) << fake.ScreenDump();
    EXPECT_NE(e.message.find("/other, where DL1ABC.log links to, is in use by another kolvarn"),
              std::string::npos)
        << e.message;
    EXPECT_EQ(ReadFileOrEmpty("other/DL1ABC.log"), log);
  }
  Press(' ');
  Press(key::kCtrlEnter);
  EXPECT_EQ(Run().code, kScriptEndedCode) << fake.ScreenDump();
  // The head lands in the link's target, so the log in the other folder is updated and not just a
  // new file put in place of the link.
  EXPECT_EQ(ReadFileOrEmpty("other/DL1ABC.log"), FormatLogHeader(program.setup)) << "written through";
  std::string error;
  EXPECT_FALSE(FolderLock::Take("other", error)) << "the other folder is held while this one runs";
}

TEST_F(SetupSequence, ReadOnlyFolderEndsTheProgramWithTheOldLogKept) {
  WriteFileBytes("MOLV.ini", "DL1ABC\r\n4111 3\r\n042\r\nT191425\r\n");
  WriteFileBytes("DL1ABC.log", "old log\r\n");
  // Root ignores the folder's permission bits, so that power must be dropped before the folder is
  // made read-only. Where it cannot be, the test would prove nothing and is skipped.
  const PermissionsBindRoot as_a_user;
  if (!as_a_user.binds()) GTEST_SKIP() << "root's file capabilities cannot be dropped here";
  ::chmod(".", 0555);
  Press(key::kEnter);
  AcceptEntryToAddress();
  Press(key::kEnter);
  Press(key::kEnter);
  // The result is kept and the folder made writable again before anything is checked, so a failed
  // check cannot leave a folder that cannot be cleaned up.
  const ProgramExit e = Run();
  ::chmod(".", 0755);
  EXPECT_NE(e.code, 0);
  EXPECT_NE(e.message.find("DL1ABC.log was left as it was"), std::string::npos) << e.message;
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log"), "old log\r\n");
}

}  // namespace
}  // namespace kolvarn
