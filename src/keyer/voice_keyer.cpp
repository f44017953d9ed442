#include "keyer/voice_keyer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "actions/clock_tick.h"
#include "actions/typed_call.h"
#include "display/call_checks.h"
#include "keyer/cw_keyer.h"
#include "keyer/sender.h"
#include "platform/input.h"

namespace kolvarn {
namespace {

constexpr std::string_view kVoiceFolder = "voice/";

// Keys typed while a message plays wait this long between looks when they are
// not served until its end.
constexpr uint64_t kHeldKeyLookUs = 5'000;

void Spell(std::vector<std::string>& files, std::string_view text) {
  for (const char c : text) {
    if (std::string file = VoiceFileOfCharacter(c); !file.empty()) files.push_back(std::move(file));
  }
}

void PttOn(Program& p) {
  p.sender.VoicePttOn = true;
  if (p.platform.rig.KeysPtt()) {
    p.platform.rig.SetPtt(true);
  } else {
    KeyUp(p);  // the port's PTT line, key up
  }
}

void PttOffNow(Program& p) {
  if (!p.sender.VoicePttOn) return;
  p.sender.VoicePttOn = false;
  if (p.platform.rig.KeysPtt()) {
    p.platform.rig.SetPtt(false);
  } else {
    PttOff(p);
  }
}

void Tell(Program& p, const std::string& why) { ShowBriefNotice(p, "Voice: " + why); }

// Until the player has played the message out, or Esc: keys typed meanwhile
// are served as they come, and the player's word that it ended wakes the wait.
void WaitPlayedOut(Program& p, VoicePlayer& player) {
  Keyboard& keys = p.platform.keyboard;
  const NewsSet listen = NewsOf(p.sender.TypeAheadKeys) | NewsBit(News::kVoice);
  while (!p.keyer.StopSending && player.Playing()) {
    const uint64_t deadline = NextClockChangeUs(p);
    if (!p.sender.TypeAhead) {
      // Keys typed meanwhile wait for the end of the message.
      if (keys.KeyPressed()) {
        p.platform.timer.WaitUntilUs(std::min(deadline, p.platform.timer.NowUs() + kHeldKeyLookUs));
      } else {
        (void)keys.WaitForInputUntilUs(deadline, NewsBit(News::kVoice));
        (void)keys.TakeNews(NewsBit(News::kVoice));
      }
    } else if (const Key in = keys.NextInput(listen, deadline); in != kNoInput && in != NewsKey(News::kVoice)) {
      ServeInputWhileSending(p, in);
      if (p.entry.CallChanged) {
        RefreshCallChecks(p);
        p.entry.CallChanged = false;
      }
    }
    UpdateClock(p);
  }
  // Its word that it ended is for this wait only.
  (void)keys.TakeNews(NewsBit(News::kVoice));
}

}  // namespace

std::string VoiceFileOfSlot(int slot) {
  static constexpr std::array<std::string_view, 16> kNames = {
      "",     "F1",    "F2",        "F3",    "F4", "F5", "F6", "F7", "F8", "F9", "F10",
      "PLUS", "MINUS", "BACKSLASH", "TILDE", "INS"};
  if (slot <= msg::kNoSlot || slot >= static_cast<int>(kNames.size())) return {};
  return std::string(kVoiceFolder) + std::string(kNames[static_cast<size_t>(slot)]) + ".wav";
}

std::string VoiceFileOfCharacter(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string folder = std::string(kVoiceFolder) + "chars/";
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return folder + c + ".wav";
  if (c == '/') return folder + "SLASH.wav";
  return {};
}

std::vector<std::string> VoiceFiles(const Program& p, const ExpandedMessage& message) {
  using Kind = MessagePart::Kind;
  std::vector<std::string> files;
  const std::string recording = VoiceFileOfSlot(message.slot);
  bool recorded = recording.empty();
  for (const MessagePart& part : message.parts) {
    switch (part.kind) {
      case Kind::kText:
        if (!recorded && part.text.find_first_not_of(' ') != std::string::npos) {
          files.push_back(recording);
          recorded = true;
        }
        break;
      case Kind::kOwnCall:
      case Kind::kSentNumber: Spell(files, part.text); break;
      case Kind::kLiveCall: Spell(files, p.entry.Call.empty() ? p.op.LastCall : p.entry.Call); break;
      case Kind::kFaster:
      case Kind::kSlower: break;
    }
  }
  return files;
}

void VoiceKeyer::Open(Program& /*p*/) const {}

void VoiceKeyer::Send(Program& p, const ExpandedMessage& message) const {
  VoicePlayer& player = *p.platform.voice.player;
  const std::vector<std::string> files = VoiceFiles(p, message);
  if (files.empty()) return;
  // A file that cannot be played keys nothing: the notice says which and why.
  if (std::string why = player.Check(files); !why.empty()) {
    Tell(p, why);
    return;
  }
  if (!p.sender.VoicePttOn) {
    PttOn(p);
    Timer& timer = p.platform.timer;
    timer.WaitUntilUs(timer.NowUs() + uint64_t{p.setup.PttDelay} * 1000);
  }
  if (std::string why; !player.Play(files, why)) {
    Tell(p, why);
    return;
  }
  WaitPlayedOut(p, player);
  if (const std::string why = player.Problem(); !why.empty() && !p.keyer.StopSending) Tell(p, why);
}

void VoiceKeyer::Close(Program& p, bool stay_on_air) const {
  p.platform.voice.player->Stop();
  if (!stay_on_air) PttOffNow(p);
}

void VoiceKeyer::Silence(Program& p) const { p.platform.voice.player->Stop(); }

}  // namespace kolvarn
