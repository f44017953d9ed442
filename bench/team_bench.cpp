// Keystroke to echo on the real binary through a pseudo-terminal (letters
// typed into the call field of a PC with a 4500-QSO log), with every radio
// moving: each PC follows a dummy radio behind rigctld whose frequency is
// changed every 100 ms, so each status it tells the station is a new one.
// First the PC logging alone, then the same PC as one of three on a real
// nats-server, each of the three telling its status as often as it may;
// both figures and their ratio, with the status messages the server carried.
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
  explicit MovingRadios(const std::vector<std::unique_ptr<RigctldProcess>>& radios)
      : mover_(100, [&radios, this] {
          hz_ = hz_ >= 14'060'000 ? 14'010'000 : hz_ + 100;
          for (const auto& radio : radios) (void)radio->Command("F " + std::to_string(hz_) + "\n");
        }) {}

 private:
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

struct Echoes {
  std::vector<double> us;
  std::string error = "a radio or a PC did not start";  // empty when timed
  double statuses_per_s = 0;  // told by all the PCs while the keys were timed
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

// Echo times of a PC with a 4500-QSO log while its radio and those of the
// `pcs - 1` others move; the others' screens are read all the while, as their
// terminals would. The others start first with a few QSOs each and are let
// take the measured PC's QSOs before the keys are timed.
Echoes TimeWithRadiosMoving(int pcs, const NatsServerProcess* server) {
  Echoes result;
  std::vector<std::unique_ptr<RigctldProcess>> radios;
  std::vector<std::unique_ptr<ContestFolder>> folders;
  std::vector<std::unique_ptr<PtyProgram>> programs;
  std::vector<std::unique_ptr<Every>> terminals;
  for (int i = 0; i < pcs; ++i) {
    const bool measured = i == pcs - 1;
    radios.push_back(StartRadio());
    if (!radios.back()) return result;
    folders.push_back(PcFolder(measured ? 4500 : 10, *radios.back(), server, "TEAM" + std::to_string(i + 1)));
    programs.push_back(std::make_unique<PtyProgram>(Binary(), folders.back()->path()));
    if (!programs.back()->Started() || !programs.back()->ToOperatingScreen()) {
      result.error = "PC " + std::to_string(i + 1) + " of " + std::to_string(pcs) + " did not reach the operating screen";
      return result;
    }
    PtyProgram* other = programs.back().get();
    if (!measured) terminals.push_back(std::make_unique<Every>(0, [other] { other->Settle(50); }));
  }
  PtyProgram& measured = *programs.back();
  const uint64_t until = MonotonicUs() + 60'000'000;
  for (size_t i = 0; i + 1 < folders.size(); ++i) {
    while (QsoLines(folders[i]->path() + "/DL1ABC.log") < 4500) {
      if (MonotonicUs() > until) {
        result.error = "the other PCs did not take the measured PC's QSOs within a minute";
        return result;
      }
      measured.Settle(100);
    }
  }
  const MovingRadios moving(radios);
  measured.Settle(2000);
  std::unique_ptr<StatusCounter> counter;
  if (server != nullptr) counter = std::make_unique<StatusCounter>(server->port());
  const uint64_t t0 = MonotonicUs();
  result.error = TimeTypedLetters(measured, kKeys, result.us) ? "" : "a key was not echoed within a second";
  if (counter) result.statuses_per_s = counter->Seen() / (double(MonotonicUs() - t0) / 1e6);
  return result;
}

void BM_KeystrokeToEchoInATeam(benchmark::State& state) {
  NatsServerProcess server;
  if (!server.Start()) {
    state.SkipWithError("nats-server did not start");
    return;
  }
  Echoes alone, team;
  for (auto _ : state) {
    alone = TimeWithRadiosMoving(1, nullptr);
    team = TimeWithRadiosMoving(3, &server);
  }
  if (!alone.error.empty() || !team.error.empty()) {
    state.SkipWithError((alone.error.empty() ? "three PCs: " + team.error : "alone: " + alone.error).c_str());
    return;
  }
  const double alone_p50 = Percentile(alone.us, 0.50), alone_p99 = Percentile(alone.us, 0.99);
  const double team_p50 = Percentile(team.us, 0.50), team_p99 = Percentile(team.us, 0.99);
  state.counters["alone_p50_ms"] = alone_p50 / 1000;
  state.counters["alone_p99_ms"] = alone_p99 / 1000;
  state.counters["team_p50_ms"] = team_p50 / 1000;
  state.counters["team_p99_ms"] = team_p99 / 1000;
  state.counters["p50_ratio"] = team_p50 / alone_p50;
  state.counters["p99_ratio"] = team_p99 / alone_p99;
  state.counters["statuses_per_s"] = team.statuses_per_s;
}
BENCHMARK(BM_KeystrokeToEchoInATeam)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolvarn::testing
