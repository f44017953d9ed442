// Cost of mirroring the cell model to a terminal: one changed cell (the usual
// keystroke) against a full-screen redraw, into memory and through a pty, with
// the bytes each sends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/linux/terminal_renderer.h"

namespace kolvarn::linux_platform {
namespace {

TerminalCaps Caps() {
  TerminalCaps caps;
  std::string error;
  if (!TerminalCaps::Load("tmux-256color", caps, error)) caps = TerminalCaps::Ansi16();
  return caps;
}

// An operating-screen-like picture: coloured rows of text and frames.
void Fill(TextScreen& s) {
  for (int y = 1; y <= 25; ++y) {
    s.Window(1, y, 80, y);
    s.TextBackground(y % 8);
    s.TextColor((y * 3) % 16);
    s.ClrScr();
    std::string row;
    for (int x = 0; x < 79; ++x) row += static_cast<char>(y < 4 ? 205 : 'A' + (x + y) % 26);
    s.Write(row);
  }
  s.Window(1, 1, 80, 25);
}

struct Sink {
  int fd = -1, master = -1;
  explicit Sink(bool pty) {
    if (!pty) return;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    openpty(&master, &fd, nullptr, nullptr, &ws);
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Sink() {
    if (fd >= 0) close(fd);
    if (master >= 0) close(master);
  }
  void Drain() const {
    char buf[65536];
    if (master >= 0) {
      while (read(master, buf, sizeof buf) > 0) {
      }
    }
  }
};

// The filled screen drawn once into the sink, so that each run measures an update.
struct DrawnScreen {
  explicit DrawnScreen(bool pty) : sink(pty), renderer(Caps(), CodePage::k437, sink.fd) {
    Fill(screen);
    Render();
    before = renderer.BytesWritten();
  }
  void Render() {
    renderer.Render(screen);
    sink.Drain();
  }
  void CountBytes(benchmark::State& state) const {
    state.counters["bytes_per_render"] = benchmark::Counter(
        double(renderer.BytesWritten() - before) / double(state.iterations()));
  }

  Sink sink;
  TextScreen screen;
  TerminalRenderer renderer;
  uint64_t before = 0;
};

void BM_RenderOneCell(benchmark::State& state) {
  DrawnScreen d(state.range(0) != 0);
  uint8_t c = 'A';
  for (auto _ : state) {
    d.screen.GotoXY(20, 21);
    d.screen.WriteChar(c = static_cast<uint8_t>(c == 'Z' ? 'A' : c + 1));  // a typed letter in the call field
    d.Render();
  }
  d.CountBytes(state);
}
BENCHMARK(BM_RenderOneCell)->Arg(0)->Arg(1)->ArgName("pty");

void BM_RenderFullScreen(benchmark::State& state) {
  DrawnScreen d(state.range(0) != 0);
  for (auto _ : state) {
    d.renderer.Invalidate();
    d.Render();
  }
  d.CountBytes(state);
}
BENCHMARK(BM_RenderFullScreen)->Arg(0)->Arg(1)->ArgName("pty");

void BM_RenderNothingChanged(benchmark::State& state) {
  TextScreen s;
  Fill(s);
  TerminalRenderer r(Caps(), CodePage::k437, -1);
  r.Render(s);
  for (auto _ : state) r.Render(s);
  benchmark::DoNotOptimize(r.BytesWritten());
}
BENCHMARK(BM_RenderNothingChanged);

}  // namespace
}  // namespace kolvarn::linux_platform
