// The per-keystroke path of the entry line with a full worked table: one
// character into the call, the partial-check list and DUPE display redrawn,
// and the changed cells sent on to the terminal. Also the cost of making one
// QSO line durable (append, fsync, close), and the live dashboard's share of
// logging a QSO.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/logging.h"
#include "actions/typed_call.h"
#include "display/call_checks.h"
#include "display/live_dashboard.h"
#include "display/operating_screen.h"
#include "fake_platform.h"
#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "platform/files.h"
#include "platform/linux/terminal_renderer.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

std::string RandomCall(std::mt19937& rng) {
  static const char* kPrefixes[] = {"UA", "RA", "RK", "RW", "DL", "SP", "OK", "UR", "EW", "LY",
                                    "YL", "ES", "G",  "F",  "I",  "K",  "W",  "JA", "UA9", "RZ"};
  std::uniform_int_distribution<int> prefix(0, 19), digit(0, 9), letter(0, 25), length(2, 3);
  std::string call = kPrefixes[prefix(rng)];
  call += static_cast<char>('0' + digit(rng));
  for (int i = length(rng); i > 0; --i) call += static_cast<char>('A' + letter(rng));
  return call;
}

// 5000 known stations and 1000 worked ones, sorted as the table keeps them.
void FillWorkedTable(ContestState& c) {
  std::mt19937 rng(7);
  std::set<std::string> unique;
  while (unique.size() < 6000) unique.insert(RandomCall(rng).substr(0, 10));
  const std::vector<std::string> calls(unique.begin(), unique.end());
  std::uniform_int_distribution<int> column(11, 22);
  for (size_t i = 0; i < calls.size(); ++i) {
    WorkedRecord r;
    r.fill(' ');
    std::copy_n(calls[i].begin(), std::min<size_t>(calls[i].size(), 10), r.begin());
    if (i % 6 == 0) {
      r[static_cast<size_t>(column(rng) - 1)] = '1';  // worked
      r[16] = '1';                                    // and on 14 CW
    } else {
      r[10] = kKnownStationMark;
    }
    c.WorkedTable.push_back(r);
  }
  std::sort(c.WorkedTable.begin(), c.WorkedTable.end(), [](const auto& a, const auto& b) {
    return std::string_view(a.data(), 10) < std::string_view(b.data(), 10);
  });
}

void BM_Keystroke(benchmark::State& state) {
  testing::FakePlatform fake;
  Program p(fake.platform());
  p.setup.OwnCall = "DL1ABC";
  FillWorkedTable(p.contest);
  p.contest.WorkedColumn = static_cast<uint8_t>(WorkedColumnOf(4, 1));
  DrawOperatingScreen(p);
  // The real renderer, writing xterm sequences to /dev/null and counting them.
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  linux_platform::TerminalRenderer renderer(linux_platform::TerminalCaps::Ansi16(),
                                            CodePage::k437, out);
  renderer.Render(p.screen);
  const uint64_t start_bytes = renderer.BytesWritten();

  std::mt19937 rng(11);
  std::vector<std::string> typed;
  // Arg 0: calls like those in the table; arg 1: calls that match nothing ("Q9"
  // stands in no record), so only the call field and the cursor change.
  for (int i = 0; i < 200; ++i) {
    std::string call = RandomCall(rng);
    if (state.range(0)) call.insert(0, "Q9");
    typed.push_back(call);
  }
  size_t call_index = 0, char_index = 0;
  size_t keys = 0;
  for (auto _ : state) {
    const std::string& call = typed[call_index];
    EntryLine& e = p.entry;
    if (char_index == 0) e.Call.clear();
    e.Call.insert(e.Call.size(), 1, call[char_index]);
    e.Cursor = static_cast<uint8_t>(e.Call.size() + 1);
    SetWindow(p.screen, area::kCallWindow);
    p.screen.ClrScr();
    p.screen.Write(e.Call);
    RefreshCallChecks(p);
    renderer.Render(p.screen);
    ++keys;
    if (++char_index == call.size()) {
      char_index = 0;
      call_index = (call_index + 1) % typed.size();
    }
  }
  state.counters["bytes_per_key"] = benchmark::Counter(
      static_cast<double>(renderer.BytesWritten() - start_bytes) / static_cast<double>(keys));
  ::close(out);
}
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RefreshCallChecksOnly(benchmark::State& state) {
  testing::FakePlatform fake;
  Program p(fake.platform());
  FillWorkedTable(p.contest);
  p.entry.Call = std::string("UA").substr(0, static_cast<size_t>(state.range(0)));
  if (state.range(0) > 2) p.entry.Call = "UA1ABC";
  for (auto _ : state) RefreshCallChecks(p);
}
BENCHMARK(BM_RefreshCallChecksOnly)->Arg(2)->Arg(6)->Unit(benchmark::kMicrosecond);

// A whole logged QSO, line made durable on the disk of the current directory.
void BM_LogQsoDurable(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path() / "kolvarn-bench-XXXXXX";
  std::string tmpl = dir;
  if (!mkdtemp(tmpl.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(tmpl);
  {
    testing::FakePlatform fake;
    Program p(fake.platform());
    p.setup.OwnCall = "DL1ABC";
    p.contest.SummaryCapacity = kSummaryMax;
    p.clock.HourText = "12";
    p.clock.MinuteText = "00";
    WriteLogHeader(p);
    std::mt19937 rng(3);
    for (auto _ : state) {
      p.entry.Call = RandomCall(rng);
      p.entry.Rcvd = "123";
      p.setup.SentNumber = "001";
      LogQso(p);
      if (p.contest.QsoSummaryList.size() > 4000) p.contest.QsoSummaryList.clear();
    }
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(tmpl);
}
BENCHMARK(BM_LogQsoDurable)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What logging a QSO adds when the live dashboard is served: the listed QSOs
// copied into the view handed over (its JSON is built on the server's thread,
// see report_bench). Arg: QSOs listed.
void BM_DashboardHandOver(benchmark::State& state) {
  // Keeps the newest view only, as the server does.
  class LatestView final : public Dashboard {
   public:
    bool Serving() const override { return true; }
    void Publish(std::shared_ptr<const DashboardView> view) override { latest_ = std::move(view); }

   private:
    std::shared_ptr<const DashboardView> latest_;
  } dashboard;
  testing::FakePlatform fake;
  const Platform& base = fake.platform();
  Platform platform{base.screen, base.keyboard, base.speaker, base.timer, base.clock,
                    base.memory, base.ports,    base.rig,     dashboard};
  Program p(platform);
  p.setup.OwnCall = "DL1ABC";
  std::mt19937 rng(5);
  for (int64_t i = 0; i < state.range(0); ++i) {
    Qso q;
    q.Call = RandomCall(rng);
    q.Call.resize(12, ' ');
    p.contest.QsoSummaryList.push_back(q);
  }
  for (auto _ : state) PublishLogToDashboard(p);
}
BENCHMARK(BM_DashboardHandOver)->Arg(100)->Arg(4500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kolvarn
