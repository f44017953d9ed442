// Keystroke latency with a radio polled and without: one typed character
// through the real dispatcher (its key wait looks at the radio), the handler,
// the partial-check list and the renderer, timed one key at a time. The radio
// is Hamlib's dummy behind a real rigctld, reached by the real Hamlib thread
// through a local relay that holds every answer back 300 ms, as a slow CAT
// link does; meanwhile its VFO is tuned every 250 ms, so new readings keep
// arriving and the status field keeps changing while keys are typed.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/dispatch.h"
#include "core/entry_line.h"
#include "display/operating_screen.h"
#include "fake_platform.h"
#include "local_socket.h"
#include "platform/linux/hamlib_rig.h"
#include "platform/linux/system_services.h"
#include "platform/linux/terminal_renderer.h"
#include "rigctld_process.h"
#include "rules/bands.h"


namespace kolvarn {
namespace {

using std::chrono::milliseconds;

// Takes the samples by value, so sorting leaves the caller's order alone. The index is p times the
// count, rounded down: of 5 samples, 0.50 gives 2.5 and picks index 2, while 1.0 gives 5 and is
// clamped to 4, the largest. An empty set yields 0.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The caller owns the returned descriptor; -1 means the connection failed and the socket is
// already closed.
int ConnectLocal(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Passes one client's bytes to rigctld at once and holds each answer back.
class SlowRelay {
 public:
  SlowRelay(int upstream_port, milliseconds delay) : upstream_(upstream_port), delay_(delay) {
    listen_fd_ = ListenOnLoopback(port_);
    acceptor_ = std::thread([this] { Accept(); });
  }
  // Closing comes last: shutdown wakes the threads blocked in accept and read, and the descriptors
  // stay open until every thread is joined, so no pump can touch a reused number. The acceptor is
  // joined before pumps_ is walked because it is the thread that appends to it.
  ~SlowRelay() {
    stop_ = true;
    shutdown(listen_fd_, SHUT_RDWR);
    for (int fd : fds_) shutdown(fd, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& t : pumps_) t.join();
    for (int fd : fds_) close(fd);
    close(listen_fd_);
  }
  int port() const { return port_; }

 private:
  void Accept() {
    for (;;) {
      const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0 || stop_) return;
      const int server = ConnectLocal(upstream_);
      // With no upstream the client is dropped and the loop goes on accepting, so a later
      // connection can still succeed.
      if (server < 0) {
        close(client);
        continue;
      }
      fds_.push_back(client);
      fds_.push_back(server);
      // Two pumps per connection, one for each direction; only the answers get the delay.
      pumps_.emplace_back([this, client, server] { Pump(client, server, milliseconds(0)); });
      pumps_.emplace_back([this, client, server] { Pump(server, client, delay_); });
    }
  }
  void Pump(int from, int to, milliseconds delay) {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(from, buf, sizeof buf);
      if (n <= 0 || stop_) break;
      // Nothing is read during the sleep. With 300 ms, bytes arriving 100 ms into it are read at
      // 300 and sent on at 600, 500 ms after they came.
      std::this_thread::sleep_for(delay);
      if (write(to, buf, static_cast<size_t>(n)) != n) break;
    }
    // Passes the end of the stream on, while the opposite direction can still carry data.
    shutdown(to, SHUT_WR);
  }

  int upstream_;
  milliseconds delay_;
  int port_ = 0;
  int listen_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> pumps_;
  std::vector<int> fds_;
};

// A key always waiting: the letters of calls, one after another.
class TypingKeyboard final : public Keyboard {
 public:
  bool KeyPressed() override { return true; }
  bool WaitForKeyUntilUs(uint64_t) override { return true; }
  uint8_t ReadKey() override {
    // Four calls of six characters, in step with the benchmark loop, which empties the entry at
    // six.
    static constexpr std::string_view kLetters = "UA3AAADL2XYZOK1ABCRW4DEF";
    return static_cast<uint8_t>(kLetters[next_++ % kLetters.size()]);
  }

 private:
  size_t next_ = 0;
};

void BM_KeystrokeWithRig(benchmark::State& state) {
  const bool with_rig = state.range(0) != 0;
  // Declaration order matters: destruction runs backwards, so the rig goes before the relay it
  // talks through, and the relay before the daemon.
  std::unique_ptr<testing::RigctldProcess> daemon;
  std::unique_ptr<SlowRelay> relay;
  std::unique_ptr<Rig> rig = std::make_unique<NoRig>();
  if (with_rig) {
    daemon = std::make_unique<testing::RigctldProcess>();
    if (!daemon->Start()) {
      state.SkipWithError("rigctld is not installed or did not start");
      return;
    }
    relay = std::make_unique<SlowRelay>(daemon->port(), milliseconds(300));
    rig = std::make_unique<linux_platform::HamlibRig>(
        linux_platform::RigSettings{2, "127.0.0.1:" + std::to_string(relay->port()), 0},
        std::function<void()>{}, linux_platform::RigTiming{200, 500, 3000});
    // Typing starts only once a good reading has come through the relay. The state is checked
    // again after the loop, which also ends on the 30 s limit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (rig->Latest().state != RigReading::State::kOk && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(milliseconds(20));
    }
    if (rig->Latest().state != RigReading::State::kOk) {
      state.SkipWithError("the radio did not answer through the relay");
      return;
    }
  }
  // Without a radio this starts false, so the tuner's loop body never runs and the null daemon is
  // not touched.
  std::atomic<bool> tuning{with_rig};
  std::thread tuner([&] {
    for (int khz = 14030; tuning; khz = khz >= 14300 ? 14030 : khz + 1) {
      daemon->Command("F " + std::to_string(khz * 1000) + "\n");
      std::this_thread::sleep_for(milliseconds(250));
    }
  });

  testing::FakePlatform fake;
  const Platform& base = fake.platform();
  TypingKeyboard keyboard;
  linux_platform::MonotonicTimer timer;
  Platform platform{base.screen, keyboard, base.speaker, timer, base.clock, base.memory, base.ports, *rig,
                    base.dashboard};
  Program p(platform);
  p.setup.OwnCall = "DL1ABC";
  DrawOperatingScreen(p);
  p.contest.WorkedColumn = static_cast<uint8_t>(WorkedColumnOf(4, 1));
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  linux_platform::TerminalRenderer renderer(linux_platform::TerminalCaps::Ansi16(), CodePage::k437, out);
  // The first full drawing happens here, outside the timed keys.
  renderer.Render(p.screen);

  std::vector<double> latency_us;
  // Room for about a million samples, so that regrowing the vector does not disturb the run.
  latency_us.reserve(1 << 20);
  const uint32_t serial_before = rig->Latest().serial;
  for (auto _ : state) {
    // Emptying the call happens before t0 and stays out of the key's latency.
    if (p.entry.Call.size() >= 6) {
      p.entry.Call.clear();
      p.entry.Cursor = 1;
    }
    p.op.LoopState = kEditing;
    const uint64_t t0 = timer.NowUs();
    DispatchKey(p);
    renderer.Render(p.screen);
    latency_us.push_back(static_cast<double>(timer.NowUs() - t0));
  }
  // The flag must fall before the join, or the tuner would loop forever; the join may wait out its
  // last 250 ms sleep.
  tuning = false;
  tuner.join();
  state.counters["key_p50_us"] = Percentile(latency_us, 0.50);
  state.counters["key_p99_us"] = Percentile(latency_us, 0.99);
  state.counters["key_max_us"] = Percentile(latency_us, 1.0);
  state.counters["readings"] = static_cast<double>(rig->Latest().serial - serial_before);
  ::close(out);
}
// At one step per 250 ms, three seconds leave room for about 12 VFO moves while keys are typed.
BENCHMARK(BM_KeystrokeWithRig)->Arg(0)->Arg(1)->ArgName("rig")->MinTime(3)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace kolvarn
