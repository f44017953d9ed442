// Keystroke to echo on the real binary through a pseudo-terminal: a letter
// written to the terminal, timed until the program has drawn it, on the
// operating screen with a 4500-QSO log replayed; idle and while a CW message
// goes out (the letters are typed ahead into the call field), and idle with
// the live dashboard polled once a second against the figure without; while a
// voice recording plays against while a CW message goes out. Then the idle
// program's wake-ups per second and share of a core.
//
// The binary is the one built beside this benchmark, or $KOLVARN_BINARY (to
// compare two builds on the same machine).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "local_socket.h"
#include "pty_program.h"

namespace kolvarn::testing {
namespace {

std::string Binary() { return BinaryUnderTest(KOLVARN_BINARY); }

constexpr int kKeys = 200;

// An HTTP client that fetches the live dashboard's page once and its data
// once a second, as the page in a browser does, until it is destroyed.
class DashboardPoller {
 public:
  explicit DashboardPoller(int port) : port_(port) {
    if (port_ == 0) return;
    thread_ = std::thread([this] {
      (void)HttpGet(port_, "/", 2000);
      while (!stop_) {
        if (HttpGet(port_, "/data.json", 5000).starts_with("HTTP/1.1 200")) ++answered_;
        for (int i = 0; i < 100 && !stop_; ++i) usleep(10'000);
      }
    });
  }
  ~DashboardPoller() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  DashboardPoller(const DashboardPoller&) = delete;
  DashboardPoller& operator=(const DashboardPoller&) = delete;
  int Answered() const { return answered_; }

 private:
  int port_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on now.
int FreePort() {
  int port = 0;
  const int fd = ListenOnLoopback(port);
  if (fd >= 0) close(fd);
  return port;
}

// Keystroke to echo; `sending`: while F1 is being sent; `dashboard`: with the
// live dashboard served and polled once a second.
void TimeEchoes(benchmark::State& state, bool sending, bool dashboard, size_t keys) {
  ContestFolder folder(4500);
  const int port = dashboard ? FreePort() : 0;
  if (dashboard) std::ofstream(folder.path() + "/kolvarn.cfg", std::ios::app) << "DASHBOARD = " << port << "\n";
  PtyProgram program(Binary(), folder.path());
  if (!program.Started() || !program.ToOperatingScreen()) {
    state.SkipWithError("the program did not reach the operating screen");
    for (auto _ : state) {
    }
    return;
  }
  const DashboardPoller poller(port);
  std::vector<double> us;
  for (auto _ : state) {
    uint64_t message_started = 0;
    const auto start_message = [&] {
      if (!sending || MonotonicUs() - message_started <= 5'000'000) return;
      program.Write("\x1b\x1b");  // Esc twice: stop and empty the call field
      program.Settle(50);
      program.Write("\x1bOP");    // F1: "TEST $ $ TEST", 7.6 s at 22 WpM
      program.Settle(100);
      message_started = MonotonicUs();
    };
    if (!TimeTypedLetters(program, keys, us, start_message)) {
      state.SkipWithError("a key was not echoed within a second");
      return;
    }
  }
  state.counters["p50_ms"] = Percentile(us, 0.50) / 1000;
  state.counters["p99_ms"] = Percentile(us, 0.99) / 1000;
  state.counters["max_ms"] = Percentile(us, 1.0) / 1000;
  if (dashboard) {
    state.counters["polls_answered"] = poller.Answered();
    if (poller.Answered() == 0) state.SkipWithError("the dashboard never answered");
  }
}

// Arguments: 0 idle, 1 while F1 is being sent.
void BM_KeystrokeToEcho(benchmark::State& state) { TimeEchoes(state, state.range(0) != 0, false, kKeys); }
BENCHMARK(BM_KeystrokeToEcho)->ArgName("sending")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with the live dashboard polled once a second (1) against none (0),
// over enough keys to span a dozen polls.
void BM_KeystrokeToEchoDashboardPolled(benchmark::State& state) {
  TimeEchoes(state, false, state.range(0) != 0, 5 * kKeys);
}
BENCHMARK(BM_KeystrokeToEchoDashboardPolled)->ArgName("polled")->Arg(0)->Arg(1)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// A mono 16 kHz WAV file of `ms` milliseconds of a 400 Hz square wave.
bool WriteTone(const std::string& path, int ms) {
  SF_INFO info{};
  info.samplerate = 16000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  std::vector<int16_t> samples(static_cast<size_t>(16 * ms));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 20) % 2 == 0 ? 8000 : -8000;
  const auto n = static_cast<sf_count_t>(samples.size());
  const bool ok = sf_write_short(f, samples.data(), n) == n;
  sf_close(f);
  return ok;
}

// The recordings F1 ("TEST $ $ TEST") plays in SSB: its own 6 s, then the own
// call twice from the character recordings, 7.8 s in all, about as long as
// the same message in CW at 22 WpM.
bool WriteVoiceMessages(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder + "/voice/chars", error);
  if (error || !WriteTone(folder + "/voice/F1.wav", 6000)) return false;
  for (const char c : std::string("DL1ABC")) {
    if (!WriteTone(folder + "/voice/chars/" + c + ".wav", 150)) return false;
  }
  return true;
}

int64_t FileSize(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Keystroke to echo while F1 goes out: sent in CW with the sidetone on, against
// played from its recordings in SSB, both sounding on ALSA's file plug-in (no
// sound card needed). Two programs, measured in turns of a fifth of the keys
// each so that a drift in the machine's load falls on both; the message is
// stopped at the end of a turn, so only the measured program has one going.
void BM_KeystrokeToEchoVoiceAgainstCw(benchmark::State& state) {
  constexpr int kTurns = 5;
  constexpr size_t kKeysEach = 500;  // enough for a p99 that holds from run to run
  ContestFolder cw_folder(4500);
  ContestFolder voice_folder(4500);
  const std::string tone = cw_folder.path() + "/sidetone.raw";
  const std::string played = voice_folder.path() + "/voice.raw";
  std::ofstream(cw_folder.path() + "/kolvarn.cfg", std::ios::binary) << "AUDIO = file:FILE=" << tone << ",FORMAT=raw\n";
  std::ofstream(voice_folder.path() + "/kolvarn.cfg", std::ios::binary)
      << "AUDIO = none\nVOICE_AUDIO = file:FILE=" << played << ",FORMAT=raw\n";
  if (!WriteVoiceMessages(voice_folder.path())) {
    state.SkipWithError("cannot write the voice recordings");
    return;
  }
  PtyProgram cw(Binary(), cw_folder.path());
  PtyProgram voice(Binary(), voice_folder.path());
  // Both reach the operating screen in CW; the voice program goes on to SSB.
  const bool ready = cw.Started() && voice.Started() && cw.ToOperatingScreen() && voice.ToOperatingScreen() &&
                     voice.ToSsb();
  if (!ready) {
    state.SkipWithError("a program did not reach the operating screen in its mode");
    for (auto _ : state) {
    }
    return;
  }
  std::array<std::vector<double>, 2> us;  // CW, voice
  for (auto _ : state) {
    for (int turn = 1; turn <= kTurns; ++turn) {
      for (size_t kind = 0; kind < us.size(); ++kind) {
        PtyProgram& program = kind == 0 ? cw : voice;
        uint64_t message_started = 0;
        const auto start_message = [&] {
          if (message_started != 0 && MonotonicUs() - message_started <= 5'000'000) return;
          program.Write("\x1b\x1b");  // Esc twice: stop and empty the call field
          program.Settle(50);
          program.Write("\x1bOP");  // F1
          program.Settle(100);
          message_started = MonotonicUs();
        };
        if (!TimeTypedLetters(program, static_cast<size_t>(turn) * kKeysEach / kTurns, us[kind], start_message)) {
          state.SkipWithError("a key was not echoed within a second");
          return;
        }
        program.Write("\x1b\x1b");
        program.Settle(100);
      }
    }
  }
  if (FileSize(tone) <= 0 || FileSize(played) <= 0) {
    state.SkipWithError("the sidetone or the voice message never sounded");
    return;
  }
  const double cw_p50 = Percentile(us[0], 0.50) / 1000, cw_p99 = Percentile(us[0], 0.99) / 1000;
  const double voice_p50 = Percentile(us[1], 0.50) / 1000, voice_p99 = Percentile(us[1], 0.99) / 1000;
  state.counters["cw_p50_ms"] = cw_p50;
  state.counters["cw_p99_ms"] = cw_p99;
  state.counters["voice_p50_ms"] = voice_p50;
  state.counters["voice_p99_ms"] = voice_p99;
  state.counters["p50_voice_per_cw"] = voice_p50 / cw_p50;
  state.counters["p99_voice_per_cw"] = voice_p99 / cw_p99;
  // 16-bit mono at 16 kHz: the voice turns were spent with a message playing.
  state.counters["voice_played_s"] = static_cast<double>(FileSize(played)) / (2 * 16000);
}
BENCHMARK(BM_KeystrokeToEchoVoiceAgainstCw)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The operating screen left alone for ten seconds (the clock line running).
void BM_IdleOperatingScreen(benchmark::State& state) {
  ContestFolder folder(4500);
  PtyProgram program(Binary(), folder.path());
  if (!program.Started() || !program.ToOperatingScreen()) {
    state.SkipWithError("the program did not reach the operating screen");
    for (auto _ : state) {
    }
    return;
  }
  program.Settle(1000);
  double wakeups = 0, cpu = 0;
  for (auto _ : state) {
    const ProcessFigures a = FiguresOf(program.pid());
    const uint64_t t0 = MonotonicUs();
    program.Settle(10'000);  // drains what it draws, as a terminal would
    const ProcessFigures b = FiguresOf(program.pid());
    const double seconds = double(MonotonicUs() - t0) / 1e6;
    wakeups = double(b.context_switches - a.context_switches) / seconds;
    cpu = 100.0 * double(b.cpu_ns - a.cpu_ns) / 1e9 / seconds;
  }
  state.counters["wakeups_per_s"] = wakeups;
  state.counters["cpu_percent"] = cpu;
}
BENCHMARK(BM_IdleOperatingScreen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolvarn::testing
