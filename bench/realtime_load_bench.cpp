// Keystroke to echo on the real binary under load, with real-time scheduling
// and without (REALTIME = NO in kolvarn.cfg): idle, with every core kept busy
// by ordinary tasks, and with writers that fsync a megabyte at a time (as a
// backup or a download does). The program's keying and sidetone threads are
// the same in both: only the scheduling differs.
//
// The binary is the one built beside this benchmark, or $KOLVARN_BINARY.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_program.h"

namespace kolvarn::testing {
namespace {

std::string Binary() { return BinaryUnderTest(KOLVARN_BINARY); }

constexpr int kKeys = 300;

// Ordinary (SCHED_OTHER) load from this process while it lives.
class Load {
 public:
  enum Kind { kNone = 0, kCpu = 1, kIo = 2 };
  Load(Kind kind, const std::string& folder) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (kind == kCpu) {
      for (unsigned i = 0; i < cores; ++i) {
        threads_.emplace_back([this] {
          volatile uint64_t n = 0;
          while (!stop_) n = n + 1;
        });
      }
    } else if (kind == kIo) {
      for (int i = 0; i < 4; ++i) {
        threads_.emplace_back([this, folder, i] {
          const std::string path = folder + "/load" + std::to_string(i);
          const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
          const std::vector<char> block(1 << 20, 'x');
          while (!stop_ && fd >= 0) {
            if (write(fd, block.data(), block.size()) < 0 || fsync(fd) != 0) break;
            if (lseek(fd, 0, SEEK_CUR) > (64 << 20)) (void)lseek(fd, 0, SEEK_SET);
          }
          if (fd >= 0) close(fd);
          unlink(path.c_str());
        });
      }
    }
  }
  ~Load() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// The measuring thread itself above the load and the program (when allowed),
// so that what is timed is the program's answer, not this thread's own wait
// for a core; restored on the way out.
class MeasureAbove {
 public:
  MeasureAbove() {
    pthread_getschedparam(pthread_self(), &policy_, &param_);
    sched_param rt{};
    rt.sched_priority = 20;
    raised_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt) == 0;
  }
  ~MeasureAbove() {
    if (raised_) pthread_setschedparam(pthread_self(), policy_, &param_);
  }
  MeasureAbove(const MeasureAbove&) = delete;
  MeasureAbove& operator=(const MeasureAbove&) = delete;
  bool raised() const { return raised_; }

 private:
  int policy_ = SCHED_OTHER;
  sched_param param_{};
  bool raised_ = false;
};

// Arguments: the load (0 none, 1 CPU, 2 I/O) and real time (0 off, 1 on).
void BM_KeystrokeToEchoUnderLoad(benchmark::State& state) {
  ContestFolder folder(4500);
  if (state.range(1) == 0) std::ofstream(folder.path() + "/kolvarn.cfg", std::ios::app) << "REALTIME = NO\n";
  PtyProgram program(Binary(), folder.path());
  if (!program.Started() || !program.ToOperatingScreen()) {
    state.SkipWithError("the program did not reach the operating screen");
    for (auto _ : state) {
    }
    return;
  }
  std::vector<double> us;
  {
    Load load(static_cast<Load::Kind>(state.range(0)), folder.path());
    program.Settle(300);
    const MeasureAbove above;
    if (!above.raised()) state.SetLabel("measured at ordinary priority");
    for (auto _ : state) {
      if (!TimeTypedLetters(program, kKeys, us)) {
        state.SkipWithError("a key was not echoed within a second");
        return;
      }
    }
  }
  state.counters["p50_ms"] = Percentile(us, 0.50) / 1000;
  state.counters["p99_ms"] = Percentile(us, 0.99) / 1000;
  state.counters["max_ms"] = Percentile(us, 1.0) / 1000;
}
BENCHMARK(BM_KeystrokeToEchoUnderLoad)
    ->ArgNames({"load", "realtime"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kolvarn::testing
