// A fake platform for tests: the cell model readable as text and colours, a
// scripted keyboard (keys optionally due at virtual instants), virtual time in
// which every wait returns at once, recorded tones and port writes, a settable
// free-memory figure. When the key script has run dry the run ends cleanly with
// kScriptEndedCode instead of waiting for ever.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/layout.h"

namespace kolvarn::testing {

inline constexpr int kScriptEndedCode = -100;

struct ToneEvent {
  uint64_t at_us;
  unsigned hz;  // 0 = off
};

struct PortWrite {
  uint64_t at_us;
  int port;  // port choice 1..6
  uint8_t value;
  bool timing_critical = false;  // written while the timer was told the keying is timed
};

// One message given to the voice player: its files, when it started, and when
// it ended (played out or stopped).
struct VoicePlay {
  std::vector<std::string> files;
  uint64_t start_us = 0;
  uint64_t end_us = 0;
  bool stopped = false;
};

// One typed key: a character, or 0 and an extended code.
struct Key {
  uint8_t code;
  bool extended = false;
  static Key Ext(uint8_t scan) { return Key{scan, true}; }
};

class FakePlatform {
 public:
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  Platform& platform() { return platform_; }
  TextScreen& screen() { return screen_; }

  // --- keyboard script ---
  void Type(std::string_view text);        // plain characters, due now
  void Press(Key key);                     // one key, due now
  void Press(uint8_t plain) { Press(Key{plain}); }
  void PressExt(uint8_t scan) { Press(Key::Ext(scan)); }
  // Later keys become due `ms` after the previous script point (virtual time).
  void Pause(unsigned ms);
  // Later keys become due at this absolute virtual time.
  void At(uint64_t ms);
  // Runs `action` (a fault to inject, say) when the program first asks for a
  // key after the keys scripted before it.
  void Do(std::function<void()> action);
  size_t PendingKeys() const { return keys_.size(); }
  // Virtual time the run may idle after the script ran dry before it ends.
  void SetIdleLimitMs(uint64_t ms) { idle_limit_us_ = ms * 1000; }

  // --- virtual time and clock ---
  uint64_t NowUs() const { return now_us_; }
  uint64_t NowMs() const { return now_us_ / 1000; }
  void SetClock(const DateTime& start);  // UTC at virtual time 0

  // --- recorders ---
  const std::vector<ToneEvent>& Tones() const { return tones_; }
  const std::vector<PortWrite>& PortWrites() const { return port_writes_; }
  // Whether the program has told the timer that its waits time the keying.
  bool TimingCritical() const { return timing_critical_; }
  void SetFreeMemory(uint32_t bytes) { free_memory_ = bytes; }
  // Makes opening a port choice fail with this error text.
  void FailPort(int choice, std::string error) { port_errors_[choice] = std::move(error); }
  void SetPortReadValue(int choice, uint8_t value) { port_read_values_[choice] = value; }

  // --- the radio: what it reports from a virtual instant on (none before the first) ---
  void RigReads(uint64_t at_ms, uint64_t frequency_hz, RigMode mode);
  void RigFails(uint64_t at_ms, std::string why);
  // From now on the program sees the radio only as a poll every poll_ms saw it
  // (RigReads then says when the radio itself changed), or as a reading it
  // asked for saw it, answer_ms after asking.
  void RigPollsEvery(uint64_t poll_ms, uint64_t answer_ms) {
    rig_poll_us_ = poll_ms * 1000;
    rig_answer_us_ = answer_ms * 1000;
  }
  // How often the program asked for a reading.
  size_t RigPolls() const { return rig_polls_; }
  // The radio's CAT PTT keys the voice messages; its switches with their times.
  void RigKeysPtt() { rig_keys_ptt_ = true; }
  const std::vector<std::pair<uint64_t, bool>>& RigPtt() const { return rig_ptt_; }

  // --- the voice keyer: a player of files of known length, a recorder ---
  // Gives the program a voice player (as VOICE_AUDIO does); `enter_sends` as VOICE_ENTER.
  void EnableVoice(bool enter_sends = false);
  // A recording the player can play, lasting ms; any other file cannot be read.
  void VoiceFile(const std::string& path, unsigned ms) { voice_files_[path] = uint64_t{ms} * 1000; }
  // The device refuses to play (Check and Play fail with this reason).
  void FailVoiceDevice(std::string why) { voice_device_error_ = std::move(why); }
  const std::vector<VoicePlay>& VoicePlays() const { return voice_plays_; }
  // The recorder's level meter reads this; Keep writes `bytes` to the file.
  void SetVoiceLevel(int level) { voice_level_ = level; }
  void SetRecordedBytes(std::string bytes) { recorded_bytes_ = std::move(bytes); }
  bool Recording() const { return recording_; }
  // Keep fails with this reason and writes nothing (a full disk, say).
  void FailVoiceKeep(std::string why) { voice_keep_error_ = std::move(why); }

  // --- news (platform/input.h): the radio's is each reading as it becomes
  // visible; other kinds are noted at the instants scripted here ---
  void NewsAt(uint64_t at_ms, News kind) { news_script_.emplace_back(at_ms * 1000, kind); }
  // --- the live dashboard: off unless served; every view published is kept ---
  void ServeDashboard() { dashboard_serving_ = true; }
  const std::vector<std::shared_ptr<const DashboardView>>& DashboardViews() const { return dashboard_views_; }

  // --- screen helpers (screen coordinates, 1-based) ---
  std::string Row(int y) const { return screen_.RowText(y); }
  std::string TextAt(int x, int y, int length) const { return screen_.Text(x, y, length); }
  int FgAt(int x, int y) const { return screen_.At(x, y).fg; }
  int BgAt(int x, int y) const { return screen_.At(x, y).bg; }
  // The same by the layout's names: a rectangle's row (1 = its top), a place.
  std::string TextIn(Rect r, int row = 1) const { return TextIn(r, row, r.Width()); }
  std::string TextIn(Rect r, int row, int length) const { return screen_.Text(r.x1, r.y1 + row - 1, length); }
  int FgIn(Rect r, int row = 1) const { return screen_.At(r.x1, r.y1 + row - 1).fg; }
  int BgIn(Rect r, int row = 1) const { return screen_.At(r.x1, r.y1 + row - 1).bg; }
  std::string TextAt(Place at, int length) const { return screen_.Text(at.x, at.y, length); }
  int FgAt(Place at) const { return screen_.At(at.x, at.y).fg; }
  int BgAt(Place at) const { return screen_.At(at.x, at.y).bg; }
  std::string ScreenDump() const;  // all 25 rows, for failure messages

 private:
  class FakeKeyboard;
  class FakeSpeaker;
  class FakeTimer;
  class FakeClock;
  class FakeMemory;
  class FakePorts;
  class FakeLine;
  class FakeRig;
  class FakeDashboard;
  class FakeVoicePlayer;
  class FakeVoiceRecorder;
  friend class FakeKeyboard;
  friend class FakeTimer;
  friend class FakeLine;

  struct Scripted {
    uint64_t due_us;
    uint8_t byte;
    std::function<void()> action = {};
  };

  void RunScriptedActions();

  void CheckIdle();
  void NoteScriptDrained();

  TextScreen screen_;
  std::unique_ptr<FakeKeyboard> keyboard_;
  std::unique_ptr<FakeSpeaker> speaker_;
  std::unique_ptr<FakeTimer> timer_;
  std::unique_ptr<FakeClock> clock_;
  std::unique_ptr<FakeMemory> memory_;
  std::unique_ptr<FakePorts> ports_;
  std::unique_ptr<FakeRig> rig_;
  std::unique_ptr<FakeDashboard> dashboard_;
  std::unique_ptr<FakeVoicePlayer> voice_player_;
  std::unique_ptr<FakeVoiceRecorder> voice_recorder_;
  Platform platform_;

  std::deque<Scripted> keys_;
  uint64_t script_us_ = 0;
  uint64_t now_us_ = 0;
  uint64_t drained_at_us_ = 0;
  bool drained_ = false;
  uint64_t idle_limit_us_ = 120'000'000;
  DateTime clock_start_{2001, 3, 17, 12, 0, 0};
  std::vector<ToneEvent> tones_;
  std::vector<PortWrite> port_writes_;
  bool timing_critical_ = false;
  uint32_t free_memory_ = 600'000;
  std::map<int, std::string> port_errors_;
  std::map<int, uint8_t> port_read_values_;
  std::vector<std::pair<uint64_t, RigReading>> rig_script_;  // in time order
  size_t rig_polls_ = 0;
  bool dashboard_serving_ = false;
  std::vector<std::shared_ptr<const DashboardView>> dashboard_views_;
  uint64_t rig_poll_us_ = 0;  // 0: every change is seen the moment it happens
  uint64_t rig_answer_us_ = 0;
  uint64_t rig_asked_us_ = UINT64_MAX;  // when a reading was last asked for
  bool rig_keys_ptt_ = false;
  std::vector<std::pair<uint64_t, bool>> rig_ptt_;
  std::map<std::string, uint64_t> voice_files_;
  std::string voice_device_error_;
  std::vector<VoicePlay> voice_plays_;
  int voice_level_ = 0;
  std::string recorded_bytes_ = "RIFF";
  bool recording_ = false;
  std::string voice_keep_error_;
  // The end of the message playing now, when one plays (news for the key wait).
  uint64_t VoiceEndUs() const;

  // When the program can first see a change of the radio at due_us.
  uint64_t RigVisibleUs(uint64_t due_us) const;
  // The first instant of news of a kind in `of` at or after `from`; UINT64_MAX when none.
  uint64_t NextNewsUs(NewsSet of, uint64_t from) const;
  // Kinds in `of` with news noted since they were last taken, up to now.
  NewsSet PendingNews(NewsSet of) const;
  std::vector<std::pair<uint64_t, News>> news_script_;
  std::array<uint64_t, static_cast<size_t>(News::kCount)> news_taken_to_{};  // news before this is taken
};


}  // namespace kolvarn::testing
