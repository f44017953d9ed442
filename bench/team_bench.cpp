// Keystroke to echo on the real binary through a pseudo-terminal (letters
// typed into the call field of a PC with a 4500-QSO log), with every radio
// moving: each PC follows a dummy radio behind rigctld whose frequency is
// changed every 100 ms, so each status it tells the station is a new one.
// A PC logging alone and a PC that is one of three on a real nats-server
// (each of the three telling its status as often as it may) run side by
// side and are typed at in turns, six letters each, so that the machine's
// other work weighs on both alike; both figures and their ratio, with the
// status messages the server carried.
//
// The binary is the one built beside this benchmark, or $KOLVARN_BINARY.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "local_socket.h"
#include "nats_server_process.h"
#include "pty_program.h"
#include "rigctld_process.h"

namespace kolvarn::testing {
namespace {

std::string Binary() { return BinaryUnderTest(KOLVARN_BINARY); }

constexpr size_t kKeys = 300;

// Runs `step` every `period_ms` on a thread of its own until destroyed.
class Every {
 public:
  Every(int period_ms, std::function<void()> step) : step_(std::move(step)) {
    thread_ = std::thread([this, period_ms] {
      while (!stop_) {
        step_();
        usleep(static_cast<useconds_t>(period_ms) * 1000);
      }
    });
  }
  ~Every() {
    stop_ = true;
    thread_.join();
  }
  Every(const Every&) = delete;
  Every& operator=(const Every&) = delete;

 private:
  std::function<void()> step_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Each radio's VFO stepped through the 20 m CW segment every 100 ms.
class MovingRadios {
 public:
  explicit MovingRadios(const std::vector<const RigctldProcess*>& radios)
      : radios_(radios), mover_(100, [this] {
          hz_ = hz_ >= 14'060'000 ? 14'010'000 : hz_ + 100;
          for (const RigctldProcess* radio : radios_) (void)radio->Command("F " + std::to_string(hz_) + "\n");
        }) {}

 private:
  std::vector<const RigctldProcess*> radios_;
  uint64_t hz_ = 14'010'000;
  Every mover_;
};

// The status messages the server carries, counted by a client of its own.
class StatusCounter {
 public:
  explicit StatusCounter(int port) : fd_(ConnectToLoopback(port)) {
    if (fd_ < 0) return;
    SendAll(fd_, "CONNECT {\"verbose\":false}\r\nSUB kolvarn.say.*.status 1\r\n");
    thread_ = std::thread([this] {
      std::string pending;
      char buf[4096];
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<size_t>(n));
        for (size_t at = pending.find("MSG "); at != std::string::npos; at = pending.find("MSG ", at + 4)) ++seen_;
        // A "MSG " split over two reads is counted once: keep the tail only.
        pending.erase(0, pending.size() > 3 ? pending.size() - 3 : 0);
        if (pending.find("PING") != std::string::npos) SendAll(fd_, "PONG\r\n");
      }
    });
  }
  ~StatusCounter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  StatusCounter(const StatusCounter&) = delete;
  StatusCounter& operator=(const StatusCounter&) = delete;
  int Seen() const { return seen_; }

 private:
  int fd_;
  std::atomic<bool> stop_{false};
  std::atomic<int> seen_{0};
  std::thread thread_;
};


// A PC's folder following its radio, and on the station when a server is given.
std::unique_ptr<ContestFolder> PcFolder(int qsos, const RigctldProcess& radio, const NatsServerProcess* server,
                                        const std::string& name) {
  auto folder = std::make_unique<ContestFolder>(qsos);
  std::ofstream cfg(folder->path() + "/kolvarn.cfg", std::ios::app);
  cfg << "RIG_MODEL = 2\nRIG_DEVICE = 127.0.0.1:" << radio.port() << "\n";
  if (server != nullptr) cfg << "STATION_SERVERS = " << server->Url() << "\nSTATION_NAME = " << name << "\n";
  return folder;
}

// QSO lines in a log file (its head and column titles left out).
int QsoLines(const std::string& log) {
  std::ifstream in(log);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.size() > 12 && line[3] == '.' && line[6] == '.' && line[11] == ' ') ++n;
  }
  return n;
}

// A dummy radio on 20 m CW, tried again when the port it took was lost to
// another program in between.
std::unique_ptr<RigctldProcess> StartRadio() {
  for (int tries = 0; tries < 3; ++tries) {
    auto radio = std::make_unique<RigctldProcess>();
    if (radio->Start() && radio->Command("F 14010000\n") && radio->Command("M CW 500\n")) return radio;
  }
  return nullptr;
}

// `pcs` PCs, each following a radio of its own; the last, the one timed, has
// a 4500-QSO log. The others start first with a few QSOs each, have their
// screens read all the while as their terminals would, and take the timed
// PC's QSOs before it is typed at.
struct Pcs {
  std::vector<std::unique_ptr<RigctldProcess>> radios;
  std::vector<std::unique_ptr<ContestFolder>> folders;
  std::vector<std::unique_ptr<PtyProgram>> programs;
  std::vector<std::unique_ptr<Every>> terminals;  // end before the programs
  std::string error = "a radio did not start";    // empty when all are ready
  PtyProgram& timed() { return *programs.back(); }
};

std::unique_ptr<Pcs> StartPcs(int pcs, const NatsServerProcess* server) {
  auto set = std::make_unique<Pcs>();
  for (int i = 0; i < pcs; ++i) {
    const bool timed = i == pcs - 1;
    set->radios.push_back(StartRadio());
    if (!set->radios.back()) return set;
    set->folders.push_back(PcFolder(timed ? 4500 : 10, *set->radios.back(), server, "TEAM" + std::to_string(i + 1)));
    set->programs.push_back(std::make_unique<PtyProgram>(Binary(), set->folders.back()->path()));
    if (!set->programs.back()->Started() || !set->programs.back()->ToOperatingScreen()) {
      set->error = "PC " + std::to_string(i + 1) + " of " + std::to_string(pcs) + " did not reach the operating screen";
      return set;
    }
    PtyProgram* other = set->programs.back().get();
    if (!timed) set->terminals.push_back(std::make_unique<Every>(0, [other] { other->Settle(50); }));
  }
  const uint64_t until = MonotonicUs() + 60'000'000;
  for (size_t i = 0; i + 1 < set->folders.size(); ++i) {
    while (QsoLines(set->folders[i]->path() + "/DL1ABC.log") < 4500) {
      if (MonotonicUs() > until) {
        set->error = "the other PCs did not take the timed PC's QSOs within a minute";
        return set;
      }
      set->timed().Settle(100);
    }
  }
  set->error.clear();
  return set;
}

void BM_KeystrokeToEchoInATeam(benchmark::State& state) {
  NatsServerProcess server;
  if (!server.Start()) {
    state.SkipWithError("nats-server did not start");
    return;
  }
  const std::unique_ptr<Pcs> alone = StartPcs(1, nullptr);
  const std::unique_ptr<Pcs> team = StartPcs(3, &server);
  if (!alone->error.empty() || !team->error.empty()) {
    state.SkipWithError((alone->error.empty() ? "three PCs: " + team->error : "alone: " + alone->error).c_str());
    return;
  }
  std::vector<const RigctldProcess*> radios;
  for (const Pcs* set : {alone.get(), team.get()}) {
    for (const auto& radio : set->radios) radios.push_back(radio.get());
  }
  const MovingRadios moving(radios);
  alone->timed().Settle(1000);
  team->timed().Settle(1000);
  std::vector<double> alone_us, team_us;
  double statuses_per_s = 0;
  for (auto _ : state) {
    const StatusCounter counter(server.port());
    const uint64_t t0 = MonotonicUs();
    while (team_us.size() < kKeys) {
      // One group of six letters each, in turns.
      if (!TimeTypedLetters(alone->timed(), alone_us.size() + 1, alone_us) ||
          !TimeTypedLetters(team->timed(), team_us.size() + 1, team_us)) {
        state.SkipWithError("a key was not echoed within a second");
        return;
      }
      // The PC not being typed at drains its terminal meanwhile.
      team->timed().Drain();
      alone->timed().Drain();
    }
    statuses_per_s = counter.Seen() / (double(MonotonicUs() - t0) / 1e6);
  }
  const double alone_p50 = Percentile(alone_us, 0.50), alone_p99 = Percentile(alone_us, 0.99);
  const double team_p50 = Percentile(team_us, 0.50), team_p99 = Percentile(team_us, 0.99);
  state.counters["alone_p50_ms"] = alone_p50 / 1000;
  state.counters["alone_p99_ms"] = alone_p99 / 1000;
  state.counters["team_p50_ms"] = team_p50 / 1000;
  state.counters["team_p99_ms"] = team_p99 / 1000;
  state.counters["p50_ratio"] = team_p50 / alone_p50;
  state.counters["p99_ratio"] = team_p99 / alone_p99;
  state.counters["statuses_per_s"] = statuses_per_s;
}
BENCHMARK(BM_KeystrokeToEchoInATeam)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolvarn::testing
