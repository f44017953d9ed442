// The shared log between real kolvarn binaries on pseudo-terminals and a real
// nats-server with JetStream on loopback:
//  - a QSO logged on one PC until its call is drawn on another's screen;
//  - the catch-up of a PC that was off while four others logged 4500 QSOs,
//    from its start until its log holds them all;
//  - keystroke to echo on a PC of the station with its server answering,
//    killed (down) and stopped (stalled), beside the same PC logging alone.
//
// The binary is the one built beside this benchmark, or $KOLVARN_BINARY.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "nats_server_process.h"
#include "pty_program.h"

namespace kolvarn::testing {
namespace {

std::string Binary() { return BinaryUnderTest(KOLVARN_BINARY); }

// A PC's contest folder: `qsos` QSOs of its own already logged, and the
// station's settings in kolvarn.cfg.
std::unique_ptr<ContestFolder> StationFolder(int qsos, const NatsServerProcess& server, const std::string& name) {
  auto folder = std::make_unique<ContestFolder>(qsos);
  std::ofstream(folder->path() + "/kolvarn.cfg", std::ios::app)
      << "STATION_SERVERS = " << server.Url() << "\nSTATION_NAME = " << name << "\n";
  return folder;
}

// A call no other QSO of the run has: DL, a digit, three letters.
std::string CallNumber(int n) {
  std::string call = "DL" + std::to_string(n % 10);
  n /= 10;
  for (int i = 0; i < 3; ++i) {
    call += static_cast<char>('A' + n % 26);
    n /= 26;
  }
  return call;
}

// Types a QSO into the entry line and logs it with F12.
void LogQso(PtyProgram& pc, const std::string& call) { pc.Write(call + " 001\x1b[24~"); }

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

void BM_QsoToOtherPc(benchmark::State& state) {
  NatsServerProcess server;
  if (!server.Start()) {
    state.SkipWithError("nats-server did not start");
    return;
  }
  auto folder_a = StationFolder(0, server, "RUN1");
  auto folder_b = StationFolder(0, server, "RUN2");
  PtyProgram a(Binary(), folder_a->path());
  PtyProgram b(Binary(), folder_b->path());
  if (!a.Started() || !b.Started() || !a.ToOperatingScreen() || !b.ToOperatingScreen()) {
    state.SkipWithError("a PC did not reach the operating screen");
    for (auto _ : state) {
    }
    return;
  }
  std::vector<double> us;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      const std::string call = CallNumber(i);
      b.Settle(0);
      b.Forget();
      const uint64_t t0 = MonotonicUs();
      LogQso(a, call);
      if (!b.WaitForText(call, 5000)) {
        state.SkipWithError("a QSO of one PC did not show on the other within 5 s");
        return;
      }
      us.push_back(double(MonotonicUs() - t0));
      a.Settle(50);
    }
  }
  state.counters["p50_ms"] = Percentile(us, 0.50) / 1000;
  state.counters["p99_ms"] = Percentile(us, 0.99) / 1000;
  state.counters["max_ms"] = Percentile(us, 1.0) / 1000;
}
BENCHMARK(BM_QsoToOtherPc)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatchUpOf4500Qsos(benchmark::State& state) {
  constexpr int kPcs = 4, kQsos = 4500;
  NatsServerProcess server;
  if (!server.Start()) {
    state.SkipWithError("nats-server did not start");
    return;
  }
  std::vector<std::unique_ptr<ContestFolder>> folders;
  std::vector<std::unique_ptr<PtyProgram>> pcs;
  for (int i = 0; i < kPcs; ++i) {
    folders.push_back(StationFolder(0, server, "PC" + std::to_string(i + 1)));
    pcs.push_back(std::make_unique<PtyProgram>(Binary(), folders.back()->path()));
    if (!pcs.back()->Started() || !pcs.back()->ToOperatingScreen()) {
      state.SkipWithError("a PC did not reach the operating screen");
      return;
    }
  }
  // The four log in turn, each at its own keyboard; the first holds all of
  // them once the server has them all.
  for (int n = 0; n < kQsos; ++n) {
    PtyProgram& pc = *pcs[static_cast<size_t>(n % kPcs)];
    const std::string call = CallNumber(n);
    pc.Forget();
    LogQso(pc, call);
    if (!pc.WaitForText(call, 2000)) {
      state.SkipWithError("a QSO was not logged");
      return;
    }
  }
  const std::string first_log = folders[0]->path() + "/DL1ABC.log";
  for (int i = 0; i < 600 && QsoLines(first_log) < kQsos; ++i) pcs[0]->Settle(100);
  if (QsoLines(first_log) < kQsos) {
    state.SkipWithError("the PCs did not share their QSOs within a minute");
    return;
  }
  double ms = 0, to_screen_ms = 0;
  for (auto _ : state) {
    auto folder = StationFolder(0, server, "PC5");
    const std::string log = folder->path() + "/DL1ABC.log";
    const uint64_t t0 = MonotonicUs();
    PtyProgram late(Binary(), folder->path());
    if (!late.Started() || !late.ToOperatingScreen()) {
      state.SkipWithError("the late PC did not reach the operating screen");
      return;
    }
    to_screen_ms = double(MonotonicUs() - t0) / 1000;
    while (QsoLines(log) < kQsos) {
      if (MonotonicUs() - t0 > 60'000'000) {
        state.SkipWithError("the late PC did not catch up within a minute");
        return;
      }
      late.Settle(5);
    }
    ms = double(MonotonicUs() - t0) / 1000;
  }
  state.counters["catch_up_ms"] = ms;
  state.counters["operating_screen_ms"] = to_screen_ms;
}
BENCHMARK(BM_CatchUpOf4500Qsos)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: 0 the PC logs alone (no station settings), 1 its server answers,
// 2 its server is killed, 3 its server is stopped (SIGSTOP: connections stay
// open and nothing answers).
void BM_KeystrokeToEchoOnAStation(benchmark::State& state) {
  constexpr size_t kKeys = 300;
  const int64_t link = state.range(0);
  NatsServerProcess server;
  if (link != 0 && !server.Start()) {
    state.SkipWithError("nats-server did not start");
    return;
  }
  auto folder = link == 0 ? std::make_unique<ContestFolder>(4500) : StationFolder(4500, server, "RUN1");
  PtyProgram program(Binary(), folder->path());
  if (!program.Started() || !program.ToOperatingScreen()) {
    state.SkipWithError("the program did not reach the operating screen");
    for (auto _ : state) {
    }
    return;
  }
  program.Settle(1000);
  if (link == 2) server.Kill();
  if (link == 3) server.Stall();
  program.Settle(500);
  std::vector<double> us;
  for (auto _ : state) {
    // A QSO logged every 48 letters: the link has events to publish.
    int n = 0;
    const auto log_now_and_then = [&] {
      if (us.size() % 48 != 0) return;
      LogQso(program, CallNumber(9000 + n++));
      program.Settle(100);
    };
    if (!TimeTypedLetters(program, kKeys, us, log_now_and_then)) {
      state.SkipWithError("a key was not echoed within a second");
      break;
    }
  }
  server.Resume();
  state.counters["p50_ms"] = Percentile(us, 0.50) / 1000;
  state.counters["p99_ms"] = Percentile(us, 0.99) / 1000;
  state.counters["max_ms"] = Percentile(us, 1.0) / 1000;
}
BENCHMARK(BM_KeystrokeToEchoOnAStation)
    ->ArgName("link")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kolvarn::testing
