/*
 * Simulates the program's devices on one virtual clock, now_us_, which moves when a wait, a
 * blocking read or a scripted action sets it. Each device object holds only a reference to its
 * FakePlatform, or little more, and works on the state kept there. Keys and actions share one
 * queue, taken strictly from the front. Once it is empty, waits and key polls measure idle time
 * and finally throw ProgramExit. News is not queued but worked out from the radio, voice and news
 * scripts against a mark per kind.
 */
#include "fake_platform.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace kolvarn::testing {

class FakePlatform::FakeKeyboard final : public Keyboard {
 public:
  explicit FakeKeyboard(FakePlatform& f) : f_(f) {}
  // Actions at the front run first and may move time to their due instant. A key that is not yet
  // due gives false and moves nothing, so a polling loop needs a timer wait to reach it.
  bool KeyPressed() override {
    f_.RunScriptedActions();
    if (f_.keys_.empty()) {
      f_.NoteScriptDrained();
      f_.CheckIdle();
      return false;
    }
    return f_.keys_.front().due_us <= f_.now_us_;
  }
  uint8_t ReadKey() override {
    f_.RunScriptedActions();
    // A blocking read has nothing left to wait for, so the run ends at once, whatever the idle
    // limit.
    if (f_.keys_.empty()) throw ProgramExit{kScriptEndedCode, "key script ended"};
    const Scripted next = f_.keys_.front();
    f_.keys_.pop_front();
    if (next.due_us > f_.now_us_) f_.now_us_ = next.due_us;  // a blocking read waits for it
    return next.byte;
  }
  // A key due before the deadline ends the wait at its own instant.
  bool WaitForKeyUntilUs(uint64_t deadline) override {
    // A deadline already past counts as now: the wait takes no time but still finds a key that is
    // due.
    const uint64_t until = std::max(deadline, f_.now_us_);
    while (!f_.keys_.empty() && f_.keys_.front().action && f_.keys_.front().due_us <= until) {
      f_.RunScriptedActions();
    }
    if (!f_.keys_.empty() && !f_.keys_.front().action && f_.keys_.front().due_us <= until) {
      // The key stays in the queue; ReadKey takes it.
      if (f_.keys_.front().due_us > f_.now_us_) f_.now_us_ = f_.keys_.front().due_us;
      return true;
    }
    f_.now_us_ = until;
    if (f_.keys_.empty()) {
      f_.NoteScriptDrained();
      f_.CheckIdle();
    }
    return false;
  }
  // News due before the deadline ends the wait at its own instant.
  bool WaitForInputUntilUs(uint64_t deadline, NewsSet listen) override {
    // Pending news wins before the keys are looked at, and no time passes.
    if (f_.PendingNews(listen) != 0) return true;
    uint64_t news = UINT64_MAX;  // all of it after now: none is pending
    // Each kind has its own taken mark, so the next instant is looked up kind by kind.
    for (size_t kind = 0; kind < f_.news_taken_to_.size(); ++kind) {
      const NewsSet bit = NewsBit(static_cast<News>(kind));
      if ((listen & bit) != 0) news = std::min(news, f_.NextNewsUs(bit, f_.news_taken_to_[kind]));
    }
    // Without a deadline and news to come, only a key can end the wait: the
    // read that follows waits for it (or ends the script) without moving time.
    if (std::min(deadline, news) == kNoDeadline) return false;
    // The key wait also returns false when it stops at news, so the second test tells news from
    // the deadline. With a deadline of 500, news at 300 and no key, time stops at 300 and the
    // result is true.
    return WaitForKeyUntilUs(std::min(deadline, news)) || f_.PendingNews(listen) != 0;
  }
  NewsSet TakeNews(NewsSet of) override {
    const NewsSet taken = f_.PendingNews(of);
    for (size_t kind = 0; kind < f_.news_taken_to_.size(); ++kind) {
      // The search for news includes its starting instant, so the mark goes one past now: news
      // taken at 5000 is next looked for from 5001. Kinds with nothing pending keep their mark.
      if ((taken & NewsBit(static_cast<News>(kind))) != 0) f_.news_taken_to_[kind] = f_.now_us_ + 1;
    }
    return taken;
  }

 private:
  FakePlatform& f_;
};

class FakePlatform::FakeSpeaker final : public Speaker {
 public:
  explicit FakeSpeaker(FakePlatform& f) : f_(f) {}
  void ToneOn(unsigned hz) override { f_.tones_.push_back({f_.now_us_, hz}); }
  void ToneOff() override { f_.tones_.push_back({f_.now_us_, 0}); }

 private:
  FakePlatform& f_;
};

class FakePlatform::FakeTimer final : public Timer {
 public:
  explicit FakeTimer(FakePlatform& f) : f_(f) {}
  uint64_t NowUs() override { return f_.now_us_; }
  void SetTimingCritical(bool on) override { f_.timing_critical_ = on; }
  // Jumps straight to the deadline without running actions or looking for due keys; the next
  // keyboard call meets those.
  void WaitUntilUs(uint64_t deadline) override {
    if (deadline > f_.now_us_) f_.now_us_ = deadline;
    if (f_.keys_.empty()) {
      f_.NoteScriptDrained();
      f_.CheckIdle();
    }
  }

 private:
  FakePlatform& f_;
};

class FakePlatform::FakeClock final : public Clock {
 public:
  explicit FakeClock(FakePlatform& f) : f_(f) {}
  DateTime NowUtc() override {
    std::tm tm{};
    tm.tm_year = f_.clock_start_.year - 1900;
    tm.tm_mon = f_.clock_start_.month - 1;
    tm.tm_mday = f_.clock_start_.day;
    tm.tm_hour = f_.clock_start_.hour;
    tm.tm_min = f_.clock_start_.minute;
    // May go far beyond 59; timegm carries the excess into minutes, hours and days. A start at
    // 12:00:00 and 90'000'000 us give second 90, read back as 12:01:30.
    tm.tm_sec = f_.clock_start_.second + static_cast<int>(f_.now_us_ / 1'000'000);
    const std::time_t t = timegm(&tm);
    std::tm out{};
    gmtime_r(&t, &out);
    return DateTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday,
                    out.tm_hour,        out.tm_min,     out.tm_sec};
  }
  // Virtual time 0 is a whole second of the clock.
  uint32_t UsToNextSecond() override { return static_cast<uint32_t>(1'000'000 - f_.now_us_ % 1'000'000); }
  // A constant seed keeps runs repeatable.
  uint32_t RandomSeed() override { return 12345; }

 private:
  FakePlatform& f_;
};

class FakePlatform::FakeMemory final : public Memory {
 public:
  explicit FakeMemory(FakePlatform& f) : f_(f) {}
  uint32_t LargestFreeBlock() override { return f_.free_memory_; }

 private:
  FakePlatform& f_;
};

class FakePlatform::FakeLine final : public KeyingLine {
 public:
  // The read value is fetched once, at opening, so setting it later does not reach an open line.
  // After a write, Read gives back what was written.
  FakeLine(FakePlatform& f, int port) : f_(f), port_(port) {
    auto it = f_.port_read_values_.find(port);
    value_ = it == f_.port_read_values_.end() ? 0 : it->second;
  }
  uint8_t Read() override { return value_; }
  void Write(uint8_t value) override {
    value_ = value;
    f_.port_writes_.push_back({f_.now_us_, port_, value, f_.timing_critical_});
  }

 private:
  FakePlatform& f_;
  int port_;
  uint8_t value_;
};

class FakePlatform::FakePorts final : public KeyingPorts {
 public:
  explicit FakePorts(FakePlatform& f) : f_(f) {}
  std::unique_ptr<KeyingLine> Open(int choice, std::string& error) override {
    // No such port: null with the error text left alone, unlike a scripted failure, which fills it
    // in.
    if (choice < 1 || choice > 6) return nullptr;
    auto it = f_.port_errors_.find(choice);
    if (it != f_.port_errors_.end()) {
      error = it->second;
      return nullptr;
    }
    return std::make_unique<FakeLine>(f_, choice);
  }

 private:
  FakePlatform& f_;
};

class FakePlatform::FakeDashboard final : public Dashboard {
 public:
  explicit FakeDashboard(FakePlatform& f) : f_(f) {}
  bool Serving() const override { return f_.dashboard_serving_; }
  void Publish(std::shared_ptr<const DashboardView> view) override { f_.dashboard_views_.push_back(std::move(view)); }

 private:
  FakePlatform& f_;
};

class FakePlatform::FakeRig final : public Rig {
 public:
  explicit FakeRig(FakePlatform& f) : f_(f) {}
  RigReading Latest() override {
    ++f_.rig_polls_;
    // The instant whose state of the radio the program sees now.
    uint64_t as_of = f_.now_us_;
    if (f_.rig_poll_us_ > 0) {
      // Rounds down to the last poll. Polling every 500'000, at 1'234'000 the program sees the
      // radio as of 1'000'000. A reading asked for at 1'100'000 and answered 50'000 later raises
      // that to 1'100'000.
      as_of = f_.now_us_ / f_.rig_poll_us_ * f_.rig_poll_us_;
      if (f_.rig_asked_us_ != UINT64_MAX && f_.now_us_ >= f_.rig_asked_us_ + f_.rig_answer_us_) {
        // An answer older than the last poll must not take the view back in time.
        as_of = std::max(as_of, f_.rig_asked_us_);
      }
    }
    RigReading latest;
    for (const auto& [due_us, reading] : f_.rig_script_) {
      // Stops at the first later entry, so the radio script has to be filled in time order.
      if (due_us > as_of) break;
      latest = reading;
    }
    if (latest.state != RigReading::State::kNone) latest.asked_at_us = as_of;
    return latest;
  }
  void RequestReading() override { f_.rig_asked_us_ = f_.now_us_; }
  bool KeysPtt() override { return f_.rig_keys_ptt_; }
  void SetPtt(bool on) override { f_.rig_ptt_.emplace_back(f_.now_us_, on); }
  // Without a radio script it fails at once, and without polling it succeeds at once. Otherwise it
  // waits for the answer or the deadline: asked at 1'000'000 with 50'000 to answer, a deadline of
  // 1'030'000 ends the wait there with false.
  bool AwaitReadingAskedSince(uint64_t since_us, uint64_t deadline_us) override {
    if (f_.rig_script_.empty()) return false;
    if (f_.rig_poll_us_ == 0) return true;  // every change is seen at once
    const bool asked = f_.rig_asked_us_ != UINT64_MAX && f_.rig_asked_us_ >= since_us;
    // With no request since since_us there is no answer to come, so the wait runs to the deadline.
    const uint64_t answered = asked ? f_.rig_asked_us_ + f_.rig_answer_us_ : UINT64_MAX;
    f_.timer_->WaitUntilUs(std::min(answered, deadline_us));
    return answered <= deadline_us;
  }

 private:
  FakePlatform& f_;
};

class FakePlatform::FakeVoicePlayer final : public VoicePlayer {
 public:
  explicit FakeVoicePlayer(FakePlatform& f) : f_(f) {}
  std::string Check(const std::vector<std::string>& files) override {
    if (!f_.voice_device_error_.empty()) return f_.voice_device_error_;
    for (const std::string& file : files) {
      if (!f_.voice_files_.contains(file)) return "cannot read " + file + ": No such file or directory";
    }
    return {};
  }
  bool Play(const std::vector<std::string>& files, std::string& why) override {
    // Checked before the running message is stopped, so a refused one leaves it playing.
    why = Check(files);
    if (!why.empty()) return false;
    Stop();
    uint64_t length = 0;
    // The files play back to back and the end is fixed now: 800 ms and 500 ms end 1'300'000 us
    // after the start.
    for (const std::string& file : files) length += f_.voice_files_[file];
    f_.voice_plays_.push_back({files, f_.now_us_, f_.now_us_ + length, false});
    return true;
  }
  bool Playing() override { return f_.VoiceEndUs() > f_.now_us_; }
  void Stop() override {
    // Keeps the end of a message that has already played out from being overwritten.
    if (!Playing()) return;
    f_.voice_plays_.back().end_us = f_.now_us_;
    f_.voice_plays_.back().stopped = true;
  }
  std::string Problem() override { return {}; }

 private:
  FakePlatform& f_;
};

class FakePlatform::FakeVoiceRecorder final : public VoiceRecorder {
 public:
  explicit FakeVoiceRecorder(FakePlatform& f) : f_(f) {}
  bool Start(std::string& why) override {
    if (!f_.voice_device_error_.empty()) {
      why = f_.voice_device_error_;
      return false;
    }
    f_.recording_ = true;
    return true;
  }
  int Level() override { return f_.voice_level_; }
  bool Keep(const std::string& path, std::string& why) override {
    // Recording ends even when keeping the file fails.
    f_.recording_ = false;
    if (!f_.voice_keep_error_.empty()) {
      why = f_.voice_keep_error_;
      return false;
    }
    // A folder that cannot be made shows up below as a failed write.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out << f_.recorded_bytes_;
    if (!out.flush()) {
      why = "cannot write " + path;
      return false;
    }
    // Counts as one second long whatever its bytes, so the player can play it straight away.
    f_.voice_files_[path] = 1000 * 1000;
    return true;
  }
  void Cancel() override { f_.recording_ = false; }

 private:
  FakePlatform& f_;
};

uint64_t FakePlatform::VoiceEndUs() const {
  if (voice_plays_.empty()) return 0;
  // The last message is enough, because Play stops the one before it.
  return voice_plays_.back().end_us;
}

void FakePlatform::EnableVoice(bool enter_sends) {
  platform_.voice = VoiceKeying{voice_player_.get(), voice_recorder_.get(), enter_sends};
}

uint64_t FakePlatform::RigVisibleUs(uint64_t due_us) const {
  if (rig_poll_us_ == 0) return due_us;
  // Rounds up to the next poll: with 500'000, a change at 1'000'001 is seen at 1'500'000, one at
  // 1'000'000 right then.
  return (due_us + rig_poll_us_ - 1) / rig_poll_us_ * rig_poll_us_;
}

uint64_t FakePlatform::NextNewsUs(NewsSet of, uint64_t from) const {
  uint64_t next = UINT64_MAX;
  if ((of & NewsBit(News::kRadio)) != 0) {
    for (const auto& [due_us, reading] : rig_script_) {
      if (const uint64_t visible = RigVisibleUs(due_us); visible >= from) next = std::min(next, visible);
    }
  }
  for (const auto& [at_us, kind] : news_script_) {
    if ((of & NewsBit(kind)) != 0 && at_us >= from) next = std::min(next, at_us);
  }
  // The player's word that a message ended, played out or stopped.
  if ((of & NewsBit(News::kVoice)) != 0) {
    for (const VoicePlay& play : voice_plays_) {
      // Stop moves end_us to the current instant, so a stopped message gives its news there and
      // not at its planned end.
      if (play.end_us >= from) next = std::min(next, play.end_us);
    }
  }
  return next;
}

NewsSet FakePlatform::PendingNews(NewsSet of) const {
  NewsSet pending = 0;
  for (size_t kind = 0; kind < news_taken_to_.size(); ++kind) {
    const NewsSet bit = NewsBit(static_cast<News>(kind));
    if ((of & bit) != 0 && NextNewsUs(bit, news_taken_to_[kind]) <= now_us_) pending |= bit;
  }
  return pending;
}

void FakePlatform::RigReads(uint64_t at_ms, uint64_t frequency_hz, RigMode mode) {
  RigReading r;
  r.state = RigReading::State::kOk;
  r.frequency_hz = frequency_hz;
  r.mode = mode;
  // Faults count in the same numbering, so each scripted reading has its own serial, starting at
  // 1.
  r.serial = static_cast<uint32_t>(rig_script_.size() + 1);
  rig_script_.emplace_back(at_ms * 1000, r);
}

void FakePlatform::RigFails(uint64_t at_ms, std::string why) {
  RigReading r;
  r.state = RigReading::State::kFault;
  r.fault = std::move(why);
  r.serial = static_cast<uint32_t>(rig_script_.size() + 1);
  rig_script_.emplace_back(at_ms * 1000, r);
}

FakePlatform::FakePlatform()
    : keyboard_(std::make_unique<FakeKeyboard>(*this)),
      speaker_(std::make_unique<FakeSpeaker>(*this)),
      timer_(std::make_unique<FakeTimer>(*this)),
      clock_(std::make_unique<FakeClock>(*this)),
      memory_(std::make_unique<FakeMemory>(*this)),
      ports_(std::make_unique<FakePorts>(*this)),
      rig_(std::make_unique<FakeRig>(*this)),
      dashboard_(std::make_unique<FakeDashboard>(*this)),
      voice_player_(std::make_unique<FakeVoicePlayer>(*this)),
      voice_recorder_(std::make_unique<FakeVoiceRecorder>(*this)),
      platform_{screen_, *keyboard_, *speaker_, *timer_, *clock_, *memory_, *ports_, *rig_, *dashboard_} {}

// Defined here because the unique_ptr members need the complete device classes, which the header
// only declares.
FakePlatform::~FakePlatform() = default;

void FakePlatform::Type(std::string_view text) {
  for (char c : text) keys_.push_back({script_us_, static_cast<uint8_t>(c)});
  // New input restarts the idle count the next time the queue runs empty.
  drained_ = false;
}

void FakePlatform::Press(Key key) {
  // An extended key takes two reads, 0 and then its code, both due at the same instant.
  if (key.extended) keys_.push_back({script_us_, 0});
  keys_.push_back({script_us_, key.code});
  drained_ = false;
}

void FakePlatform::Pause(unsigned ms) {
  // Script added during the run counts from now: with the script point at 0 and time at 5'000'000,
  // a pause of 200 ms leads to 5'200'000.
  if (script_us_ < now_us_) script_us_ = now_us_;
  script_us_ += uint64_t{ms} * 1000;
}

// May go back, but the queue is not sorted: a key with an earlier instant still comes after those
// scripted before it.
void FakePlatform::At(uint64_t ms) { script_us_ = ms * 1000; }

void FakePlatform::Do(std::function<void()> action) {
  // The byte is a filler; a non-empty action is what marks the entry as no key.
  keys_.push_back({script_us_, 0, std::move(action)});
  drained_ = false;
}

void FakePlatform::RunScriptedActions() {
  while (!keys_.empty() && keys_.front().action) {
    if (keys_.front().due_us > now_us_) now_us_ = keys_.front().due_us;
    // Taken off the queue before it runs, so the action can script further keys and is not run
    // again if it throws.
    const std::function<void()> action = std::move(keys_.front().action);
    keys_.pop_front();
    action();
  }
}

void FakePlatform::SetClock(const DateTime& start) { clock_start_ = start; }

void FakePlatform::NoteScriptDrained() {
  // Only the first look at an empty queue sets the instant; later ones must not push the idle
  // limit back.
  if (!drained_) {
    drained_ = true;
    drained_at_us_ = now_us_;
  }
}

void FakePlatform::CheckIdle() {
  if (drained_ && now_us_ - drained_at_us_ > idle_limit_us_)
    throw ProgramExit{kScriptEndedCode, "key script ended"};
}

std::string FakePlatform::ScreenDump() const {
  std::string out;
  for (int y = 1; y <= TextScreen::kRows; ++y) {
    // One character per cell keeps the columns in place. The cast matters where char is signed, as
    // high bytes would compare as negative.
    for (char c : Row(y)) out.push_back(static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 ? '#' : c);
    out.push_back('\n');
  }
  return out;
}

}  // namespace kolvarn::testing
