// What the station panel adds to every wake of the program: the clock's tick
// (which announces our status and refreshes the panel) with the panel hidden
// and shown, eight PCs in the station; and the panel drawn anew, as when a
// status comes or a PC's age turns a second.
#include <benchmark/benchmark.h>

#include <string>

#include "actions/clock_tick.h"
#include "actions/right_panel.h"
#include "display/station_panel.h"
#include "fake_platform.h"
#include "fake_station.h"
#include "station/station_status.h"

namespace kolvarn {
namespace {

// This PC and seven others heard just now, each running on a band of its own.
struct Station {
  Station() : link(server, "RUN1"), program(fake.platform()) {
    fake.platform().station = &link;
    fake.SetClock({2027, 1, 2, 12, 0, 0});
    fake.SetIdleLimitMs(uint64_t{1} << 40);  // no key script: the run never ends for want of keys
    link.State();
    program.setup.OwnCall = "DL1ABC";
    program.setup.Band = 4;
    for (int i = 2; i <= 8; ++i) {
      PcStatus s{"RUN" + std::to_string(i), "DL" + std::to_string(i) + "XYZ", (i % 6) + 1, kCw,
                 14'025'000, true, 12, 140, 0};
      NoteStatus(program.roster.Pcs, s, fake.NowUs(), 0, "RUN1");
    }
  }
  testing::FakePlatform fake;
  testing::FakeStationServer server;
  testing::FakeStationLink link;
  Program program;
};

void BM_ClockTick(benchmark::State& state) {
  Station st;
  if (state.range(0) == 1) ToggleStationPanel(st.program);
  for (auto _ : state) {
    st.fake.platform().timer.WaitMs(20);  // a wake of a sending loop, say
    UpdateClock(st.program);
    st.link.Announcements().clear();
  }
}
BENCHMARK(BM_ClockTick)->ArgName("panel")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StationPanelDrawn(benchmark::State& state) {
  Station st;
  const PcStatus ours{"RUN1", "DL1ABC", 4, kCw, 14'025'000, true, 12, 140, 0};
  uint64_t now = 0;
  for (auto _ : state) {
    now += 1'000'000;
    const std::vector<PanelLine> lines = StationPanelLines(ours, st.program.roster.Pcs, now);
    DrawStationPanel(st.program.screen, lines);
    benchmark::DoNotOptimize(st.program.screen.At(56, 2));
  }
}
BENCHMARK(BM_StationPanelDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kolvarn
