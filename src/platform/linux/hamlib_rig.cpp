#include "platform/linux/hamlib_rig.h"

#include <fcntl.h>
#include <hamlib/rig.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <mutex>
#include <thread>
#include <optional>
#include <utility>

#include "platform/linux/monotonic_clock.h"

namespace kolvarn::linux_platform {

struct HamlibRig::Shared {
  std::atomic<uint32_t> serial{0};  // reading.serial, readable without the lock
  std::mutex mutex;
  std::condition_variable changed;
  RigReading reading;
  bool asked = false;  // a reading is wanted now, not at the next poll
  // CW texts for the radio's keyer, in order, with their speed; stop_morse
  // drops them and stops what the radio is sending.
  std::deque<std::pair<std::string, int>> morse;
  bool stop_morse = false;
  // The PTT asked for and not yet set; the latest wins.
  std::optional<bool> ptt;
  bool stop = false;
  bool finished = false;
};

namespace {

// Hamlib's network model: its device is host:port, not a file.
constexpr int kRigctldModel = 2;

// Hamlib reports on stderr, which is the operator's screen: keep it quiet.
int Silent(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return 0; }

void QuietHamlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    rig_set_debug(RIG_DEBUG_NONE);
    rig_set_debug_callback(&Silent, nullptr);
  });
}

std::string HamlibError(int code) {
  // rigerror() also repeats Hamlib's recent debug history; rigerror2() is the plain text.
  std::string text = rigerror2(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

RigMode ModeOf(rmode_t mode) {
  if (mode == RIG_MODE_CW) return RigMode::kCw;
  if (mode == RIG_MODE_CWR) return RigMode::kCwReverse;
  if (mode == RIG_MODE_USB) return RigMode::kUsb;
  if (mode == RIG_MODE_LSB) return RigMode::kLsb;
  return RigMode::kOther;
}

bool SetConf(RIG* rig, const char* name, const std::string& value) {
  const token_t token = rig_token_lookup(rig, name);
  return token != RIG_CONF_END && rig_set_conf(rig, token, value.c_str()) == RIG_OK;
}

// Hamlib's network backend reads an answer line by line without a bound: a
// server that floods lines keeps rig_open or a read going for ever at full
// CPU. A watchdog ends such a call by shutting its socket down beneath it, so
// the call fails; a slow radio is left alone, since waiting costs no CPU.
class FloodWatch {
 public:
  static constexpr uint64_t kCpuPerCallUs = 300'000;

  explicit FloodWatch(pthread_t worker) {
    if (pthread_getcpuclockid(worker, &clock_) == 0) watchdog_ = std::thread([this] { Watch(); });
  }
  ~FloodWatch() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
  }
  FloodWatch(const FloodWatch&) = delete;
  FloodWatch& operator=(const FloodWatch&) = delete;

  void Begin(RIG* rig) {
    std::lock_guard lock(mutex_);
    rig_ = rig;
    cpu_at_begin_ = CpuUs();
  }
  // True when the call was cut off as a flood.
  bool End() {
    std::lock_guard lock(mutex_);
    rig_ = nullptr;
    return std::exchange(cut_, false);
  }

 private:
  uint64_t CpuUs() const {
    timespec t{};
    clock_gettime(clock_, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
  }
  void Watch() {
    std::unique_lock lock(mutex_);
    // A look four times a second: the rig thread itself wakes five times.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; })) {
      if (rig_ == nullptr || cut_ || CpuUs() - cpu_at_begin_ < kCpuPerCallUs) continue;
      // The socket stays open (the call's own fd); only a socket is cut.
      const int fd = rig_->state.rigport.fd;
      int type = 0;
      socklen_t length = sizeof type;
      if (fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0) {
        shutdown(fd, SHUT_RDWR);
        cut_ = true;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  clockid_t clock_{};
  RIG* rig_ = nullptr;
  uint64_t cpu_at_begin_ = 0;
  bool cut_ = false;
  bool stop_ = false;
  std::thread watchdog_;
};

constexpr const char* kFloodFault = "sends answers without end (cut off; trying again in a while)";

// One connection to the radio; closed and freed on the way out.
class Connection {
 public:
  explicit Connection(FloodWatch& watch) : watch_(watch) {}
  ~Connection() { Close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The last call failed because the answers would not end.
  bool Flooded() const { return flooded_; }

  // Empty on success, otherwise why not.
  std::string Open(const RigSettings& s, const RigTiming& t) {
    rig_ = rig_init(static_cast<rig_model_t>(s.model));
    if (rig_ == nullptr) return "Hamlib knows no radio model " + std::to_string(s.model);
    if (!s.device.empty()) SetConf(rig_, "rig_pathname", s.device);
    if (s.speed > 0) SetConf(rig_, "serial_speed", std::to_string(s.speed));
    SetConf(rig_, "timeout", std::to_string(t.timeout_ms));
    SetConf(rig_, "retry", "0");
    // Hamlib answers repeated questions from a cache (500 ms by default):
    // beneath a faster poll it would hide a moved VFO for half a second.
    rig_set_cache_timeout_ms(rig_, HAMLIB_CACHE_ALL, 0);
    watch_.Begin(rig_);
    const int rc = rig_open(rig_);
    flooded_ = watch_.End();
    if (rc != RIG_OK || flooded_) {
      if (rc == RIG_OK) rig_close(rig_);
      rig_cleanup(rig_);
      rig_ = nullptr;
      return "no answer on " + (s.device.empty() ? std::string("the default port") : s.device) + ": " +
             (flooded_ ? std::string(kFloodFault) : HamlibError(rc));
    }
    opened_ = true;
    return {};
  }

  // Empty on success, otherwise why not.
  std::string Read(uint64_t& hz, RigMode& mode) {
    freq_t f = 0;
    watch_.Begin(rig_);
    int rc = rig_get_freq(rig_, RIG_VFO_CURR, &f);
    flooded_ = watch_.End();
    if (flooded_) return kFloodFault;
    if (rc != RIG_OK) return "stopped answering: " + HamlibError(rc);
    rmode_t m = RIG_MODE_NONE;
    pbwidth_t width = 0;
    watch_.Begin(rig_);
    rc = rig_get_mode(rig_, RIG_VFO_CURR, &m, &width);
    flooded_ = watch_.End();
    if (flooded_) return kFloodFault;
    if (rc != RIG_OK) return "stopped answering: " + HamlibError(rc);
    hz = f > 0 ? static_cast<uint64_t>(std::llround(f)) : 0;
    mode = ModeOf(m);
    return {};
  }

  // Empty when the radio took the text, otherwise why not.
  std::string SendMorse(const std::string& text, int wpm) {
    if (wpm != wpm_) {
      value_t speed{};
      speed.i = wpm;
      // Radios without a speed level key at their own: not worth a fault.
      if (rig_set_level(rig_, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, speed) == RIG_OK) wpm_ = wpm;
    }
    watch_.Begin(rig_);
    const int rc = rig_send_morse(rig_, RIG_VFO_CURR, text.c_str());
    flooded_ = watch_.End();
    if (rc == RIG_OK && !flooded_) return {};
    return "the radio does not key CW: " + (flooded_ ? std::string(kFloodFault) : HamlibError(rc));
  }

  // Empty when the radio took it, otherwise why not.
  std::string SetPtt(bool on) {
    watch_.Begin(rig_);
    const int rc = rig_set_ptt(rig_, RIG_VFO_CURR, on ? RIG_PTT_ON : RIG_PTT_OFF);
    flooded_ = watch_.End();
    if (rc == RIG_OK && !flooded_) return {};
    return "the radio does not switch PTT: " + (flooded_ ? std::string(kFloodFault) : HamlibError(rc));
  }

  // Not every radio can stop its keyer; then the text runs out on its own.
  void StopMorse() {
    watch_.Begin(rig_);
    (void)rig_stop_morse(rig_, RIG_VFO_CURR);
    flooded_ = watch_.End();
  }

  void Close() {
    if (rig_ == nullptr) return;
    wpm_ = 0;
    if (opened_) rig_close(rig_);
    rig_cleanup(rig_);
    rig_ = nullptr;
    opened_ = false;
  }

 private:
  FloodWatch& watch_;
  RIG* rig_ = nullptr;
  int wpm_ = 0;  // the keyer speed last set, 0 when not known
  bool opened_ = false;
  bool flooded_ = false;
};

void Publish(HamlibRig::Shared& shared, RigReading next, const std::function<void()>& news) {
  {
    std::lock_guard lock(shared.mutex);
    RigReading& r = shared.reading;
    // Whoever waits for a fresh reading learns of this one, news or not.
    r.asked_at_us = next.asked_at_us;
    shared.changed.notify_all();
    if (r.state == next.state && r.frequency_hz == next.frequency_hz && r.mode == next.mode &&
        r.fault == next.fault && r.keyer_fault == next.keyer_fault) {
      return;
    }
    next.serial = r.serial + 1;
    r = std::move(next);
    shared.serial.store(r.serial, std::memory_order_release);
  }
  if (news) news();
}

// Sleeps ms unless told to stop or asked for a reading; true when told to stop.
bool Pause(HamlibRig::Shared& shared, unsigned ms) {
  std::unique_lock lock(shared.mutex);
  shared.changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return shared.stop || shared.asked; });
  shared.asked = false;
  return shared.stop;
}

// The thread's arguments are its own copies, alive as long as it runs.
void Run(const std::shared_ptr<HamlibRig::Shared>& shared, const RigSettings& settings, RigTiming timing,
         const std::function<void()>& news) {
  // The radio needs no real time and must never delay the keying: ordinary
  // priority, whatever the starting thread had.
  sched_param normal{};
  pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
  QuietHamlib();
  FloodWatch watch(pthread_self());
  Connection radio(watch);
  bool connected = false;
  bool ptt_on = false;  // left on, it would keep the radio transmitting
  std::string keyer_fault;
  for (;;) {
    {
      std::lock_guard lock(shared->mutex);
      if (shared->stop) break;
    }
    RigReading next;
    next.asked_at_us = MonotonicUs();
    std::string fault;
    if (!connected) {
      fault = radio.Open(settings, timing);
      connected = fault.empty();
    }
    // CW first: it is on the air, the reading can wait a moment.
    bool stop_morse = false;
    std::deque<std::pair<std::string, int>> morse;
    std::optional<bool> ptt;
    {
      std::lock_guard lock(shared->mutex);
      stop_morse = std::exchange(shared->stop_morse, false);
      morse.swap(shared->morse);
      ptt = std::exchange(shared->ptt, std::nullopt);
    }
    if (connected) {
      if (ptt) {
        keyer_fault = radio.SetPtt(*ptt);
        ptt_on = *ptt && keyer_fault.empty();
      }
      if (stop_morse) radio.StopMorse();
      for (const auto& [text, wpm] : morse) {
        keyer_fault = radio.SendMorse(text, wpm);
        if (!keyer_fault.empty()) break;
      }
    }
    next.keyer_fault = keyer_fault;  // until a later text goes out
    if (connected && !radio.Flooded()) {
      fault = radio.Read(next.frequency_hz, next.mode);
      if (!fault.empty()) {
        radio.Close();
        connected = false;
      }
    }
    if (fault.empty() && radio.Flooded()) fault = kFloodFault;
    if (fault.empty()) {
      next.state = RigReading::State::kOk;
    } else {
      const uint64_t asked_at = next.asked_at_us;
      next = RigReading{};
      next.asked_at_us = asked_at;
      next.state = RigReading::State::kFault;
      next.fault = fault;
    }
    Publish(*shared, std::move(next), news);
    // A flooding server is tried again only after a long pause: each try costs
    // a watchdog's worth of CPU.
    const unsigned pause = connected ? timing.poll_ms : radio.Flooded() ? 10 * timing.retry_ms : timing.retry_ms;
    if (Pause(*shared, pause)) break;
  }
  if (connected && ptt_on) (void)radio.SetPtt(false);
  radio.Close();
  std::lock_guard lock(shared->mutex);
  shared->finished = true;
  shared->changed.notify_all();
}

}  // namespace

std::string TerminalDeviceProblem(const std::string& device) {
  const std::string why = "RIG_DEVICE " + device + " is ";
  if (device == "/dev/tty") return why + "the terminal kolvarn runs in, not a radio";
  struct stat st{};
  if (device.empty() || ::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat own{};
    if (::fstat(fd, &own) == 0 && S_ISCHR(own.st_mode) && own.st_rdev == st.st_rdev) {
      return why + "the terminal kolvarn runs in, not a radio";
    }
  }
  // Major 4 below minor 64 are the virtual consoles (/dev/tty0../dev/tty63);
  // 5:1 is /dev/console. Serial ports (ttyS) are 4:64 and up.
  const unsigned major_number = major(st.st_rdev), minor_number = minor(st.st_rdev);
  if ((major_number == 4 && minor_number < 64) || (major_number == 5 && minor_number == 1)) {
    return why + "a console, not a radio (a serial port is /dev/ttyS1, /dev/ttyUSB0...)";
  }
  return {};
}

HamlibRig::HamlibRig(const RigSettings& settings, std::function<void()> news, RigTiming timing)
    : shared_(std::make_shared<Shared>()) {
  if (settings.model <= 0) return;
  keys_cw_ = settings.keyer;
  keys_ptt_ = settings.ptt;
  if (settings.model != kRigctldModel) {
    if (std::string problem = TerminalDeviceProblem(settings.device); !problem.empty()) {
      shared_->reading.state = RigReading::State::kFault;
      shared_->reading.fault = std::move(problem);
      shared_->reading.serial = 1;
      shared_->serial = 1;
      shared_->finished = true;  // no thread to wait for
      return;
    }
  }
  shared_->reading.state = RigReading::State::kWaiting;
  shared_->reading.serial = 1;
  shared_->serial = 1;
  std::thread(Run, shared_, settings, timing, std::move(news)).detach();
}

HamlibRig::~HamlibRig() {
  std::unique_lock lock(shared_->mutex);
  if (shared_->reading.state == RigReading::State::kNone) return;
  shared_->stop = true;
  shared_->changed.notify_all();
  // A radio that answers lets the thread close it properly; a dead one does not hold us up.
  shared_->changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return shared_->finished; });
}

void HamlibRig::SendMorse(const std::string& text, int wpm) {
  if (!keys_cw_) return;
  std::lock_guard lock(shared_->mutex);
  shared_->morse.emplace_back(text, wpm);
  shared_->asked = true;
  shared_->changed.notify_all();
}

void HamlibRig::StopMorse() {
  if (!keys_cw_) return;
  std::lock_guard lock(shared_->mutex);
  shared_->morse.clear();
  shared_->stop_morse = true;
  shared_->asked = true;
  shared_->changed.notify_all();
}

void HamlibRig::SetPtt(bool on) {
  if (!keys_ptt_) return;
  std::lock_guard lock(shared_->mutex);
  shared_->ptt = on;
  shared_->asked = true;
  shared_->changed.notify_all();
}

void HamlibRig::RequestReading() {
  std::lock_guard lock(shared_->mutex);
  shared_->asked = true;
  shared_->changed.notify_all();
}

bool HamlibRig::AwaitReadingAskedSince(uint64_t since_us, uint64_t deadline_us) {
  std::unique_lock lock(shared_->mutex);
  const auto fresh = [&] { return shared_->reading.asked_at_us >= since_us; };
  if (shared_->finished) return fresh();
  const uint64_t now = MonotonicUs();
  if (deadline_us <= now) return fresh();
  return shared_->changed.wait_for(lock, std::chrono::microseconds(deadline_us - now),
                                   [&] { return fresh() || shared_->finished; }) &&
         fresh();
}

uint32_t HamlibRig::Serial() { return shared_->serial.load(std::memory_order_acquire); }

RigReading HamlibRig::Latest() {
  std::lock_guard lock(shared_->mutex);
  return shared_->reading;
}

}  // namespace kolvarn::linux_platform
