// Alt+T in SSB: recording a message slot from the voice device, on the fake platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/keys.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn::testing {
namespace {

// Drives the recording dialog by script: Alt+T opens it, a key picks the slot or character, R
// records, Enter keeps and Esc discards. Looks taken along the way store the dialog's rows in
// strings, and after RunToEnd the tests compare these with the files on disk and the state of the
// device. Each test also checks that the device is no longer recording at the end, whichever way
// the recording went.
class VoiceRecording : public Scenario {
 protected:
  VoiceRecording() {
    program.setup.Mode = kSsb;
    fake.EnableVoice();
  }
  void Wait(unsigned ms) { fake.Pause(ms); }
  void RunToEnd() { EXPECT_EQ(RunOperating().code, kScriptEndedCode) << fake.ScreenDump(); }
  // The dialog's two rows, as a look at them in the middle of the script.
  void Look(std::string& rows) {
    // The lambda fills the caller's string only when the script reaches it, so the string must
    // outlive RunToEnd and is of use only afterwards. The bar marks the border between the rows.
    fake.Do([this, &rows] { rows = fake.TextIn(area::kNeededMults, 1) + "|" + fake.TextIn(area::kNeededMults, 2); });
  }
  // Counts the byte that draws a lit meter cell. The cast turns the signed result of std::count
  // into a type that compares with 8u.
  static size_t Blocks(const std::string& rows) { return static_cast<size_t>(std::count(rows.begin(), rows.end(), '\xDB')); }
};

// Covers the whole good path in one dialog session: record, keep, listen, leave. The look during
// playback falls 300 ms after P, and the wait of 2 s lets the playback finish before Esc, which
// then closes the dialog.
TEST_F(VoiceRecording, EnterKeepsWhatWasRecordedAndItPlaysBackWithoutPtt) {
  std::string recording, kept, playing, after;
  fake.SetVoiceLevel(40);
  fake.SetRecordedBytes("RIFF-recorded");
  PressExt(key::kAltT);
  PressExt(key::kF1);
  Type("r");
  Wait(200);
  Look(recording);
  Press(key::kEnter);
  Look(kept);
  Type("p");
  Wait(300);
  Look(playing);
  Wait(2000);
  Press(key::kEsc);  // leaves the dialog
  Look(after);
  RunToEnd();
  EXPECT_NE(recording.find("REC F1"), std::string::npos) << recording;
  EXPECT_EQ(Blocks(recording), 8u) << "40 of 100 is 8 of the meter's 20 cells";
  EXPECT_NE(kept.find("F1 kept"), std::string::npos) << kept;
  EXPECT_EQ(ReadFileOrEmpty("voice/F1.wav"), "RIFF-recorded");
  EXPECT_NE(playing.find("Playing F1"), std::string::npos) << playing;
  ASSERT_EQ(fake.VoicePlays().size(), 1u);
  EXPECT_EQ(fake.VoicePlays()[0].files, std::vector<std::string>{"voice/F1.wav"});
  // Playback from the dialog is for the operator's ears only, so every write to the port must be
  // idle, unlike a message sent with the slot's own key.
  for (const PortWrite& w : fake.PortWrites()) EXPECT_EQ(w.value, 0) << "no PTT to listen";
  EXPECT_EQ(after.find("F1"), std::string::npos) << "the dialog is gone: " << after;
  EXPECT_FALSE(fake.Recording());
}

// The first Esc ends the recording and leaves the dialog open with its message; the second closes
// it. The capital R works as the small one does in the test before.
TEST_F(VoiceRecording, EscCancelsAndTheOldRecordingStays) {
  std::string cancelled;
  // The folder has to exist before the old recording can be written into it.
  std::filesystem::create_directory("voice");
  WriteFileBytes("voice/PLUS.wav", "RIFF-old");
  PressExt(key::kAltT);
  Press('+');
  Type("R");
  Wait(500);
  Press(key::kEsc);
  Look(cancelled);
  Press(key::kEsc);
  RunToEnd();
  EXPECT_NE(cancelled.find("PLUS not kept"), std::string::npos) << cancelled;
  EXPECT_EQ(ReadFileOrEmpty("voice/PLUS.wav"), "RIFF-old");
  EXPECT_FALSE(fake.Recording());
}

// The failure shows as soon as R tries to start, so no key is needed to end a recording.
TEST_F(VoiceRecording, ADeviceThatCannotRecordIsANotice) {
  fake.FailVoiceDevice("voice device plughw:9 cannot be opened: No such device");
  PressExt(key::kAltT);
  PressExt(key::kIns);
  Type("R");
  RunToEnd();
  const std::string notice = fake.TextIn(area::kNeededMults, 1) + fake.TextIn(area::kNeededMults, 2);
  EXPECT_NE(notice.find("plughw:9"), std::string::npos) << notice;
  EXPECT_FALSE(fake.Recording());
}

// Every way a recording can end unkept leaves the old one whole, for a message
// slot and for a spoken character alike.
struct Unkept {
  const char* name;
  // Used twice: as the place of the old bytes, and as the path the dialog must show once the slot
  // is chosen.
  const char* old_file;
  // Queues the keys that pick the slot, so it is called after Alt+T is queued.
  void (*choose)(FakePlatform&);
  // Arms the failure before the script runs; it does nothing where Esc alone ends the recording.
  void (*fault)(FakePlatform&);
  uint8_t ending;      // the key that ends the recording; 0: it never starts
  const char* screen;  // what the dialog or its notice then says
};

void PrintTo(const Unkept& c, std::ostream* os) { *os << c.name; }

class UnkeptRecording : public VoiceRecording, public ::testing::WithParamInterface<Unkept> {};

// The old and the new recording have different bytes, so the check at the end notices an
// overwritten file as well as a missing or shortened one.
TEST_P(UnkeptRecording, LeavesTheOldRecordingWhole) {
  const Unkept& c = GetParam();
  std::filesystem::create_directories("voice/chars");
  WriteFileBytes(c.old_file, "RIFF-old");
  fake.SetRecordedBytes("RIFF-new");
  c.fault(fake);
  std::string chosen, rows;
  PressExt(key::kAltT);
  c.choose(fake);
  Look(chosen);
  Type("R");
  Wait(300);
  if (c.ending != 0) Press(c.ending);
  Look(rows);
  // Only a cancelled recording leaves the dialog to be closed here; the failing cases go on to the
  // end of the script with their notice.
  if (c.ending == key::kEsc) Press(key::kEsc);  // leaves the dialog
  RunToEnd();
  // This search runs on the rows with the bar still in them, so the path has to fit on one row.
  EXPECT_NE(chosen.find(c.old_file), std::string::npos) << "the screen shows the slot: " << chosen;
  // The words of both rows, as the operator reads them across the wrap.
  std::string words;
  // Turns the bar into a blank and squeezes runs of blanks into one, dropping those in front.
  // "write  |voice/F1.wav" becomes "write voice/F1.wav", so the expected words match wherever the
  // notice wraps between words.
  for (const char ch : rows) {
    const char out = ch == '|' ? ' ' : ch;
    if (out != ' ' || (!words.empty() && words.back() != ' ')) words += out;
  }
  EXPECT_NE(words.find(c.screen), std::string::npos) << rows;
  EXPECT_EQ(ReadFileOrEmpty(c.old_file), "RIFF-old");
  EXPECT_FALSE(fake.Recording());
}

// The cases fail at different moments: by Esc, while keeping after Enter, and at the start of
// recording. The last one therefore has 0 as its ending. The names become part of the test names,
// so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Endings, UnkeptRecording,
    ::testing::Values(
        Unkept{"EscOnALetter", "voice/chars/A.wav", [](FakePlatform& s) { s.Type("a"); }, [](FakePlatform&) {},
               key::kEsc, "A not kept"},
        Unkept{"FullDisk", "voice/F1.wav", [](FakePlatform& s) { s.PressExt(key::kF1); },
               [](FakePlatform& f) { f.FailVoiceKeep("cannot write voice/F1.wav: No space left on device"); },
               key::kEnter, "voice/F1.wav: No space"},
        Unkept{"FolderNotWritable", "voice/chars/5.wav", [](FakePlatform& s) { s.Type("5"); },
               [](FakePlatform& f) { f.FailVoiceKeep("voice/chars/5.wav: Read-only file system"); }, key::kEnter,
               "voice/chars/5.wav: Read-only file system"},
        Unkept{"DeviceCannotRecord", "voice/chars/SLASH.wav", [](FakePlatform& s) { s.Type("/"); },
               [](FakePlatform& f) { f.FailVoiceDevice("plughw:CODEC: No such device"); }, 0,
               "plughw:CODEC: No such device"}),
    [](const ::testing::TestParamInfo<Unkept>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kolvarn::testing
