/*
 * Runs a dialog that records, keeps and plays back the voice files of stored messages and single
 * characters. RecordVoiceMessages loops: it draws the current stage, waits for one input that the
 * stage's key table knows, and dispatches it to a handler that may move the stage on. Handlers
 * share their results through VoiceDialog, and a failure leaves its reason there for the loop's
 * end to show. File names come from the voice keyer's own functions, so a kept recording is stored
 * under the name the keyer plays.
 */
#include "keyer/voice_recording.h"

#include <algorithm>
#include <array>
#include <string>

#include "actions/clock_tick.h"
#include "display/call_checks.h"
#include "keyer/voice_keyer.h"
#include "model/key_table.h"
#include "platform/keys.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

constexpr Rect kDialog = area::kNeededMults;
// The meter follows the level this often while a recording runs.
constexpr uint64_t kMeterUs = 50'000;
constexpr int kMeterCells = 20;
constexpr char kMeterEmpty = '\xFA';  // CP437 middle dot

// From kChoose a pick leads to kSlot, which goes to kRecording or kPlaying and comes back. Nothing
// returns to kChoose: Esc in kSlot ends the dialog.
enum class Stage : uint8_t { kChoose, kSlot, kRecording, kPlaying, kDone };

// Either slot or character names the recording. File and Name look at character first, so whoever
// sets one must reset the other.
struct VoiceDialog {
  explicit VoiceDialog(Program& program) : p(program) {}
  Program& p;
  Stage stage = Stage::kChoose;
  int slot = msg::kNoSlot;
  char character = 0;  // a spoken character's recording instead of a slot's
  std::string said;     // the slot's first row: what happened last
  std::string problem;  // ends the dialog with a notice

  std::string File() const { return character != 0 ? VoiceFileOfCharacter(character) : VoiceFileOfSlot(slot); }
  // "F1", "INS": the file's name without folder and ".wav"; a character is
  // named as typed ("/", not "SLASH"), which keeps its rows short.
  std::string Name() const {
    if (character != 0) return std::string(1, character);
    const std::string file = File();
    const size_t slash = file.rfind('/');
    // The 5 is the four characters of ".wav" plus one because slash is an index: "voice/F1.wav"
    // has 12 characters and its slash at 5, so 2 remain, "F1".
    return file.substr(slash + 1, file.size() - slash - 5);
  }
};

void Leave(VoiceDialog& d, KeyPress /*k*/) { d.stage = Stage::kDone; }

void Choose(VoiceDialog& d, int slot) {
  d.slot = slot;
  // A character left set here would hide the slot from File and Name.
  d.character = 0;
  d.said = d.Name() + ": " + d.File();
  d.stage = Stage::kSlot;
}

// Counts on the key codes and the message numbers both running without gaps: F3 is two past F1 in
// each.
void ChooseFunctionKey(VoiceDialog& d, KeyPress k) { Choose(d, k.key - Ext(key::kF1) + msg::kF1); }
void ChooseIns(VoiceDialog& d, KeyPress /*k*/) { Choose(d, msg::kIns); }
void ChoosePlus(VoiceDialog& d, KeyPress /*k*/) { Choose(d, msg::kPlus); }
void ChooseMinus(VoiceDialog& d, KeyPress /*k*/) { Choose(d, msg::kMinus); }
void ChooseBackslash(VoiceDialog& d, KeyPress /*k*/) { Choose(d, msg::kBackslash); }
void ChooseTilde(VoiceDialog& d, KeyPress /*k*/) { Choose(d, msg::kTilde); }
// The letters, digits and "/" that "$", "#" and "@" are spoken from.
void ChooseCharacter(VoiceDialog& d, KeyPress k) {
  d.slot = msg::kNoSlot;
  // The loop passes keys through UpperKey first, so a typed "a" arrives as "A".
  d.character = static_cast<char>(k.key);
  d.said = d.Name() + ": " + d.File();
  d.stage = Stage::kSlot;
}

// Ends the whole dialog, not just the step that failed; the notice is shown once the loop is left.
void Fail(VoiceDialog& d, const std::string& why) {
  d.problem = why;
  d.stage = Stage::kDone;
}

void StartRecording(VoiceDialog& d, KeyPress /*k*/) {
  if (std::string why; !d.p.platform.voice.recorder->Start(why)) return Fail(d, why);
  d.stage = Stage::kRecording;
}

void KeepRecording(VoiceDialog& d, KeyPress /*k*/) {
  // The file is named only now, when the recording is kept; starting one needs no name.
  if (std::string why; !d.p.platform.voice.recorder->Keep(d.File(), why)) return Fail(d, why);
  d.said = d.Name() + " kept";
  d.stage = Stage::kSlot;
}

void CancelRecording(VoiceDialog& d, KeyPress /*k*/) {
  d.p.platform.voice.recorder->Cancel();
  d.said = d.Name() + " not kept";
  d.stage = Stage::kSlot;
}

void PlayBack(VoiceDialog& d, KeyPress /*k*/) {
  if (std::string why; !d.p.platform.voice.player->Play({d.File()}, why)) return Fail(d, why);
  d.stage = Stage::kPlaying;
}

void StopPlayBack(VoiceDialog& d, KeyPress /*k*/) {
  d.p.platform.voice.player->Stop();
  d.stage = Stage::kSlot;
}

void PlayedOut(VoiceDialog& d, KeyPress /*k*/) {
  // The player is asked again instead of relying on the news, so a word left over from an earlier
  // playback cannot end one that is still running.
  if (!d.p.platform.voice.player->Playing()) d.stage = Stage::kSlot;
}

using DialogTable = KeyTableOf<VoiceDialog>;

// The plain and shifted characters of a key on a US keyboard lead to the same message, so Shift
// does not matter.
constexpr std::array kChooseKeys = {
    BindRun(Ext(key::kF1), Ext(key::kF10), nullptr, &ChooseFunctionKey),
    Bind(Ext(key::kIns), nullptr, &ChooseIns),
    Bind('+', nullptr, &ChoosePlus),
    Bind('=', nullptr, &ChoosePlus),
    Bind('-', nullptr, &ChooseMinus),
    Bind('_', nullptr, &ChooseMinus),
    Bind('\\', nullptr, &ChooseBackslash),
    Bind('|', nullptr, &ChooseBackslash),
    Bind('~', nullptr, &ChooseTilde),
    Bind('`', nullptr, &ChooseTilde),
    BindRun('A', 'Z', nullptr, &ChooseCharacter),
    BindRun('0', '9', nullptr, &ChooseCharacter),
    Bind('/', nullptr, &ChooseCharacter),
    Bind(key::kEsc, nullptr, &Leave),
};

// R and P are commands only at this stage; while choosing, the same keys pick the characters R and
// P.
constexpr std::array kSlotKeys = {
    Bind('R', nullptr, &StartRecording),
    Bind('P', nullptr, &PlayBack),
    Bind(key::kEsc, nullptr, &Leave),
};

constexpr std::array kRecordingKeys = {
    Bind(key::kEnter, nullptr, &KeepRecording),
    Bind(key::kEsc, nullptr, &CancelRecording),
};

// The news row is what lets the end of playback wake the wait, as NextInputFor reports only news
// the table has a row for.
constexpr std::array kPlayingKeys = {
    Bind(key::kEsc, nullptr, &StopPlayBack),
    Bind(NewsKey(News::kVoice), nullptr, &PlayedOut),
};

DialogTable TableOf(Stage stage) {
  switch (stage) {
    case Stage::kChoose: return kChooseKeys;
    case Stage::kSlot: return kSlotKeys;
    case Stage::kRecording: return kRecordingKeys;
    case Stage::kPlaying: return kPlayingKeys;
    case Stage::kDone: break;
  }
  return {};
}

std::string Meter(int level) {
  // Rounds up, so any sound at all lights a cell: level 0 gives 0, level 1 gives 120 / 100 = 1,
  // and 100 gives 2099 / 100 = 20. The clamp keeps the count within the bar.
  const int cells = (std::clamp(level, 0, 100) * kMeterCells + 99) / 100;
  std::string bar(static_cast<size_t>(kMeterCells), kMeterEmpty);
  // Replaces as many characters as it writes, so the bar keeps its length.
  bar.replace(0, static_cast<size_t>(cells), static_cast<size_t>(cells), glyph::kFullBlock);
  return bar;
}

void Draw(const VoiceDialog& d) {
  TextScreen& s = d.p.screen;
  KeepScreenState keep(s);
  ClearWindow(s, kDialog, role::kStatusBackground, role::kDialog);
  std::string first;
  std::string second;
  switch (d.stage) {
    case Stage::kChoose:
      first = "Voice: F1-F10 Ins + - \\ ~";
      second = "or A-Z 0-9 /  Esc leaves";
      break;
    case Stage::kSlot:
      first = d.said;
      second = "R record P play Esc leave";
      break;
    case Stage::kRecording:
      first = "REC " + d.Name() + " Enter keeps Esc no";
      second = Meter(d.p.platform.voice.recorder->Level());
      break;
    case Stage::kPlaying:
      first = "Playing " + d.Name();
      second = "Esc stops";
      break;
    case Stage::kDone: break;
  }
  // One column short of the area: writing its last cell would scroll it.
  const auto width = static_cast<size_t>(kDialog.Width() - 1);
  s.GotoXY(1, 1);
  s.Write(first.substr(0, width));
  s.GotoXY(1, 2);
  s.Write(second.substr(0, width));
}

}  // namespace

// Both are needed: the handlers use the recorder and the player without testing them for null.
bool CanRecordVoice(const Program& p) {
  return p.platform.voice.recorder != nullptr && p.platform.voice.player != nullptr;
}

void RecordVoiceMessages(Program& p) {
  if (!CanRecordVoice(p)) return;
  VoiceDialog d(p);
  Keyboard& keys = p.platform.keyboard;
  Timer& timer = p.platform.timer;
  while (d.stage != Stage::kDone) {
    UpdateClock(p);
    // Catches a playback that ended without its news being seen. It stands before Draw and TableOf
    // so that both work from the same stage.
    if (d.stage == Stage::kPlaying && !p.platform.voice.player->Playing()) d.stage = Stage::kSlot;
    Draw(d);
    const DialogTable table = TableOf(d.stage);
    // While recording, the wait ends after 50 ms at the latest so the meter is redrawn; otherwise
    // only the clock needs a wake-up. A wait that runs out gives kNoInput and just goes round
    // again.
    const uint64_t deadline = d.stage == Stage::kRecording ? timer.NowUs() + kMeterUs : NextClockChangeUs(p);
    if (const Key in = NextInputFor(keys, table, deadline); in != kNoInput) DispatchKeyIn(table, d, UpperKey(in));
  }
  if (!d.problem.empty()) {
    ShowBriefNotice(p, "Voice: " + d.problem);
    return;
  }
  // The dialog drew over part of the screen, so the call checks are drawn anew.
  DrawCallChecks(p);
}

}  // namespace kolvarn
