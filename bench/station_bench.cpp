// The shared log between real kolvarn binaries on pseudo-terminals and a real
// nats-server with JetStream on loopback, configured with the station's
// shipped users; each PC logs in with its own credentials file:
//  - a QSO logged on one PC until it is in another PC's log file;
//  - the catch-up of a PC that starts with an empty folder while four others
//    hold 4500 QSOs, until its log holds them all;
//  - keystroke to echo on a PC of the station with its server answering,
//    killed (down) and stopped (stalled), each against the same PC logging
//    alone, the two typed at in turns in the same run.
//
// A QSO counts as arrived when its line is in the other PC's log file: that
// is where it is durable and what every tool reads, and it does not depend on
// which cells a redraw happens to send.
//
// The binary is the one built beside this benchmark, or $KOLVARN_BINARY.
// Without nats-server on the PATH the station figures are skipped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "local_socket.h"
#include "model/qso.h"
#include "nats_server_process.h"
#include "pty_program.h"
#include "station/station_event.h"

namespace kolvarn::testing {
namespace {

std::string Binary() { return BinaryUnderTest(KOLVARN_BINARY); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The users the project ships (PC1 to PC4), and a fifth made from the fourth
// the way an operator adds one: same permissions, its own name.
std::string StationUsers() {
  std::string users = ReadText(std::string(KOLVARN_SOURCE_DIR) + "/station/station-users.conf");
  const size_t from = users.find("    {user: PC4");
  const size_t to = users.find("}}\n", from);
  if (from == std::string::npos || to == std::string::npos) return users;
  std::string fifth = users.substr(from, to + 3 - from);
  for (size_t at = fifth.find("PC4"); at != std::string::npos; at = fifth.find("PC4", at)) fifth.replace(at, 3, "PC5");
  users.insert(to + 3, fifth);
  return users;
}

// A port on 127.0.0.1 that nothing listens on now.
int FreePort() {
  int port = 0;
  const int fd = ListenOnLoopback(port);
  if (fd >= 0) close(fd);
  return port;
}

bool NatsServerInstalled() {
  const char* path = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): no other thread yet
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    const size_t colon = std::min(dirs.find(':'), dirs.size());
    if (access((std::string(dirs.substr(0, colon)) + "/nats-server").c_str(), X_OK) == 0) return true;
    dirs.remove_prefix(std::min(colon + 1, dirs.size()));
  }
  return false;
}

// The station's server: the shipped users, and its monitoring port for what
// the stream holds.
class StationServer {
 public:
  // Started and taking connections; otherwise the benchmark is skipped with the reason.
  bool Start(benchmark::State& state) {
    if (!NatsServerInstalled()) {
      state.SkipWithError("skipped: nats-server is not installed");
      return false;
    }
    if (!server_.Start(StationUsers() + "\nhttp: 127.0.0.1:" + std::to_string(monitor_) + "\n")) {
      state.SkipWithError("nats-server did not start");
      return false;
    }
    return true;
  }
  NatsServerProcess& process() { return server_; }
  std::string Url() const { return server_.Url(); }

  // Messages in the server's streams; -1 when it does not answer.
  int64_t StreamMessages() const {
    const std::string page = HttpGet(monitor_, "/jsz", 1000);
    const size_t at = page.find("\"messages\":");
    if (at == std::string::npos) return -1;
    return std::strtoll(page.c_str() + at + 11, nullptr, 10);
  }

  // Until the server has a connection of the PC `name` (the program names
  // its connections "kolvarn NAME"); false after timeout_ms.
  bool WaitForPc(const std::string& name, int timeout_ms, PtyProgram& drained) const {
    const uint64_t end = MonotonicUs() + uint64_t(timeout_ms) * 1000;
    while (HttpGet(monitor_, "/connz", 1000).find("\"kolvarn " + name + "\"") == std::string::npos) {
      if (MonotonicUs() > end) return false;
      drained.Settle(20);
    }
    return true;
  }

  // Until the streams hold `count` messages; false after timeout_ms.
  bool WaitForMessages(int64_t count, int timeout_ms, PtyProgram& drained) const {
    const uint64_t end = MonotonicUs() + uint64_t(timeout_ms) * 1000;
    while (StreamMessages() < count) {
      if (MonotonicUs() > end) return false;
      drained.Settle(20);
    }
    return true;
  }

 private:
  NatsServerProcess server_;
  int monitor_ = FreePort();
};

// A PC's contest folder with `qsos` QSOs of its own logged: kolvarn.cfg
// names the server, the PC and its credentials file (owner-only, as the
// program demands), "NAME:change-me-NAME" as the shipped users have it.
std::unique_ptr<ContestFolder> StationFolder(int qsos, const StationServer& server, const std::string& name) {
  auto folder = std::make_unique<ContestFolder>(qsos);
  const std::string credentials = folder->path() + "/station.cred";
  {
    std::ofstream(credentials) << name << ":change-me-" << name << "\n";
  }
  chmod(credentials.c_str(), 0600);
  std::ofstream(folder->path() + "/kolvarn.cfg", std::ios::app)
      << "STATION_SERVERS = " << server.Url() << "\nSTATION_NAME = " << name
      << "\nSTATION_CREDENTIALS = " << credentials << "\n";
  return folder;
}

// A call no other QSO of the run has: DL, a digit, three letters, none of
// them one that the keystroke figures type (TimeTypedLetters, ToEntryLine),
// so that a call drawn in the recent QSOs is never taken for an echo.
std::string CallNumber(int n) {
  static constexpr std::string_view kLetters = "BCDEFGHIJLMNOPRSTVWY";
  std::string call = "DL" + std::to_string(n % 10);
  n /= 10;
  for (int i = 0; i < 3; ++i) {
    call += kLetters[static_cast<size_t>(n) % kLetters.size()];
    n /= static_cast<int>(kLetters.size());
  }
  return call;
}

// Types a QSO into the entry line and logs it with F12.
void LogQso(PtyProgram& pc, const std::string& call) { pc.Write(call + " 001\x1b[24~"); }

bool IsQsoLine(std::string_view line) {
  return line.size() > 12 && line[3] == '.' && line[6] == '.' && line[11] == ' ';
}

// Follows a PC's log file as it grows, a line at a time: the QSO lines so far
// and the calls among them. A file replaced or cut shorter is read again.
class LogWatch {
 public:
  explicit LogWatch(std::string path) : path_(std::move(path)) {}

  // Reads what was added since the last look.
  void Poll() {
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) return;
    if (st.st_ino != inode_ || st.st_size < offset_) {
      inode_ = st.st_ino;
      offset_ = 0;
      partial_.clear();
      qsos_ = 0;
      calls_ = " ";
    }
    if (st.st_size == offset_) return;
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[65536];
    ssize_t n = 0;
    while ((n = pread(fd, buf, sizeof buf, offset_)) > 0) {
      offset_ += n;
      partial_.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    size_t start = 0;
    for (size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n', start)) {
      const std::string_view line(partial_.data() + start, end - start);
      if (IsQsoLine(line)) {
        ++qsos_;
        calls_ += line.substr(29, 13);  // the call column and the blank after it
      }
      start = end + 1;
    }
    partial_.erase(0, start);
  }
  int Qsos() const { return qsos_; }
  bool Holds(const std::string& call) const { return calls_.find(" " + call + " ") != std::string::npos; }

 private:
  std::string path_;
  ino_t inode_ = 0;
  off_t offset_ = 0;
  std::string partial_;
  int qsos_ = 0;
  std::string calls_ = " ";
};

// A station PC from the memory prompt to its entry line, once the server has
// its connection (a figure taken before that would be of a PC alone) and,
// when `log` is given, its log holds `qsos` QSOs: a PC with an empty folder
// first takes the station's log, and the calls it draws meanwhile must not
// pass for the echo of a typed letter.
bool StationToEntryLine(PtyProgram& pc, const StationServer& server, const std::string& name,
                        LogWatch* log = nullptr, int qsos = 0) {
  if (!pc.ToLogShown() || !server.WaitForPc(name, 20000, pc)) return false;
  const uint64_t end = MonotonicUs() + 60'000'000;
  for (; log != nullptr && log->Qsos() < qsos; log->Poll()) {
    if (MonotonicUs() > end) return false;
    pc.Settle(5);
  }
  return pc.ToEntryLine();
}

void ReportPercentiles(benchmark::State& state, const std::string& name, const std::vector<double>& us) {
  state.counters[name + "_p50_ms"] = Percentile(us, 0.50) / 1000;
  state.counters[name + "_p99_ms"] = Percentile(us, 0.99) / 1000;
  state.counters[name + "_max_ms"] = Percentile(us, 1.0) / 1000;
}

// ---- a QSO logged on one PC until it is in another's log -------------------

void BM_QsoToOtherPc(benchmark::State& state) {
  constexpr int kQsos = 200;
  StationServer server;
  if (!server.Start(state)) return;
  auto folder_a = StationFolder(0, server, "PC1");
  auto folder_b = StationFolder(0, server, "PC2");
  PtyProgram a(Binary(), folder_a->path());
  PtyProgram b(Binary(), folder_b->path());
  if (!a.Started() || !b.Started() || !StationToEntryLine(a, server, "PC1") || !StationToEntryLine(b, server, "PC2")) {
    state.SkipWithError("a PC did not reach its entry line sharing the log");
    return;
  }
  LogWatch log_a(folder_a->path() + "/DL1ABC.log");
  LogWatch log_b(folder_b->path() + "/DL1ABC.log");
  std::vector<double> key_to_other, log_to_log;
  for (auto _ : state) {
    for (int i = 0; i < kQsos; ++i) {
      const std::string call = CallNumber(i);
      a.Drain();
      b.Drain();
      const uint64_t t0 = MonotonicUs();
      LogQso(a, call);
      uint64_t in_a = 0;
      while (true) {
        const uint64_t now = MonotonicUs();
        if (in_a == 0) {
          log_a.Poll();
          if (log_a.Holds(call)) in_a = now;
        }
        log_b.Poll();
        if (log_b.Holds(call)) {
          key_to_other.push_back(double(now - t0));
          log_to_log.push_back(double(now - (in_a != 0 ? in_a : now)));
          break;
        }
        if (now - t0 > 5'000'000) {
          state.SkipWithError("a QSO of one PC was not in the other's log within 5 s");
          return;
        }
        // Both screens drained, as terminals would; the logs looked at each millisecond.
        a.Drain();
        b.Settle(1);
      }
      a.Settle(50);
    }
  }
  ReportPercentiles(state, "key_to_other_log", key_to_other);
  ReportPercentiles(state, "log_to_other_log", log_to_log);
}
BENCHMARK(BM_QsoToOtherPc)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- a PC with an empty folder takes 4500 QSOs of four others ---------------

// The contest year and the date as the PCs' clocks give them now.
struct Today {
  std::string year;
  std::string date;  // "JAN.02.2027"
};
Today TodayUtc() {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const time_t now = time(nullptr);
  tm t{};
  gmtime_r(&now, &t);
  char date[16];
  (void)std::snprintf(date, sizeof date, "%s.%02d.%04d", kMonths[t.tm_mon], t.tm_mday, t.tm_year + 1900);
  return {std::to_string(t.tm_year + 1900), date};
}

// A PC's journal of `count` QSOs as it would have written them while logging:
// events made here, not typed, calls numbered from `first`.
void WriteJournal(const std::string& folder, const std::string& name, int first, int count) {
  const Today today = TodayUtc();
  std::ofstream out(folder + "/kolvarn-" + name + ".jrn", std::ios::binary);
  for (int i = 0; i < count; ++i) {
    StationEvent e;
    e.Kind = EventKind::kQsoAdded;
    e.Station = name;
    e.Seq = static_cast<uint64_t>(i) + 1;
    e.OwnCall = "DL1ABC";
    e.Year = today.year;
    Qso& q = e.Entry;
    q.Date = today.date;
    q.Year = today.year;
    const int minute = (first + i) / 16;  // the station logs 16 a minute
    char text[16];
    (void)std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
    q.Time = text;
    q.Call = CallNumber(first + i);
    q.Call.resize(12, ' ');
    (void)std::snprintf(text, sizeof text, "%03d ", (i + 1) % 10000);
    q.Sent = std::string(text).substr(0, 4);
    q.Rcvd = "001 ";
    out << EncodeEvent(e) << "\n";
  }
}

// Milliseconds from t0 until a letter typed into the call field is drawn
// (erased again), -1 when none is within half a minute.
double MsToEntryLine(PtyProgram& pc, uint64_t t0) {
  for (int tries = 0; tries < 30; ++tries) {
    if (pc.TimeToEcho("Z", "Z") >= 0) {
      const double ms = double(MonotonicUs() - t0) / 1000;
      pc.Write("\x7f");
      return ms;
    }
  }
  return -1;
}

void BM_CatchUpOf4500Qsos(benchmark::State& state) {
  constexpr int kPcs = 4, kQsos = 4500, kEach = kQsos / kPcs;
  StationServer server;
  if (!server.Start(state)) return;
  // Four PCs that logged while the fifth was away: each brings its journal
  // to the stream at its connect, and takes the others'.
  std::vector<std::unique_ptr<ContestFolder>> folders;
  std::vector<std::unique_ptr<PtyProgram>> pcs;
  std::vector<LogWatch> logs;
  for (int i = 0; i < kPcs; ++i) {
    const std::string name = "PC" + std::to_string(i + 1);
    folders.push_back(StationFolder(0, server, name));
    WriteJournal(folders.back()->path(), name, i * kEach, kEach);
    logs.emplace_back(folders.back()->path() + "/DL1ABC.log");
    pcs.push_back(std::make_unique<PtyProgram>(Binary(), folders.back()->path()));
  }
  for (int i = 0; i < kPcs; ++i) {
    if (!pcs[i]->Started() || !StationToEntryLine(*pcs[i], server, "PC" + std::to_string(i + 1))) {
      state.SkipWithError("one of the four PCs did not reach its entry line sharing the log");
      return;
    }
  }
  const uint64_t shared_from = MonotonicUs();
  for (bool all = false; !all;) {
    all = true;
    for (int i = 0; i < kPcs; ++i) {
      pcs[i]->Drain();
      logs[i].Poll();
      all = all && logs[i].Qsos() >= kQsos;
    }
    if (MonotonicUs() - shared_from > 120'000'000) {
      std::string held;
      for (const LogWatch& log : logs) held += " " + std::to_string(log.Qsos());
      const std::string why = "the four PCs did not share their QSOs within two minutes (their logs hold" + held +
                              ", the stream " + std::to_string(server.StreamMessages()) + ")";
      state.SkipWithError(why.c_str());
      return;
    }
    usleep(20'000);
  }
  if (server.StreamMessages() < kQsos) {
    state.SkipWithError("the stream does not hold the four PCs' QSOs");
    return;
  }
  double catch_up_ms = 0, log_shown_ms = 0, entry_line_ms = 0;
  for (auto _ : state) {
    auto folder = StationFolder(0, server, "PC5");
    LogWatch log(folder->path() + "/DL1ABC.log");
    const uint64_t t0 = MonotonicUs();
    PtyProgram late(Binary(), folder->path());
    if (!late.Started() || !late.ToLogShown()) {
      state.SkipWithError("the fifth PC did not show its log");
      return;
    }
    log_shown_ms = double(MonotonicUs() - t0) / 1000;
    for (log.Poll(); log.Qsos() < kQsos; log.Poll()) {
      if (MonotonicUs() - t0 > 120'000'000) {
        state.SkipWithError("the fifth PC did not catch up within two minutes");
        return;
      }
      late.Settle(2);
    }
    catch_up_ms = double(MonotonicUs() - t0) / 1000;
    entry_line_ms = MsToEntryLine(late, t0);
    if (entry_line_ms < 0) {
      state.SkipWithError("the fifth PC did not take keys after its catch-up");
      return;
    }
  }
  // The same PC with the 4500 QSOs in its own log, alone: the log replayed.
  ContestFolder alone_folder(kQsos);
  const uint64_t t0 = MonotonicUs();
  PtyProgram alone(Binary(), alone_folder.path());
  const double alone_ms = alone.Started() && alone.ToLogShown() ? MsToEntryLine(alone, t0) : -1;
  state.counters["catch_up_ms"] = catch_up_ms;
  state.counters["log_shown_ms"] = log_shown_ms;
  state.counters["entry_line_ms"] = entry_line_ms;
  state.counters["qsos_per_s"] = kQsos / ((catch_up_ms - log_shown_ms) / 1000);
  state.counters["alone_entry_line_ms"] = alone_ms;
}
BENCHMARK(BM_CatchUpOf4500Qsos)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- keystroke to echo on a station PC against the PC alone ----------------

enum Link : int64_t { kUp = 1, kDown = 2, kStalled = 3 };

constexpr size_t kKeys = 300;

// One PC's letters and the QSOs it logs between them: one every 48 letters,
// and as often on `other` (another PC of the station) when there is one.
struct Typist {
  Typist(PtyProgram& typed, PtyProgram* also_logging, int first) : pc(typed), other(also_logging), first_call(first) {}

  PtyProgram& pc;
  PtyProgram* other;
  int first_call;
  std::vector<double> us;
  int logged = 0;

  // Six more letters timed; false when one was not echoed within a second.
  bool TypeSix() {
    const auto log_now_and_then = [this] {
      if (us.size() % 48 != 0) return;
      LogQso(pc, CallNumber(first_call + logged));
      if (other != nullptr) LogQso(*other, CallNumber(first_call + 5000 + logged));
      ++logged;
      pc.Settle(100);
      if (other != nullptr) other->Drain();
    };
    return TimeTypedLetters(pc, us.size() + 6, us, log_now_and_then);
  }
};

// A PC of the station (4500 QSOs of its own, all in the stream) beside a
// second PC that logs as often, its server answering, killed or stopped
// (SIGSTOP: its connections stay open and nothing answers); and the same PC
// logging alone (its 4500 QSOs, no station settings), typed at in turns six
// letters at a time, so that both figures come from the same minutes of the
// machine.
void BM_KeystrokeToEchoOnAStation(benchmark::State& state) {
  const auto link = static_cast<Link>(state.range(0));
  StationServer server;
  if (!server.Start(state)) return;
  auto folder = StationFolder(4500, server, "PC1");
  PtyProgram program(Binary(), folder->path());
  if (!program.Started() || !StationToEntryLine(program, server, "PC1")) {
    state.SkipWithError("the PC did not reach its entry line sharing the log");
    return;
  }
  // Its log goes into the stream at the first connect; the figure is of a
  // PC at work, not of that.
  if (!server.WaitForMessages(4500, 60'000, program)) {
    state.SkipWithError("the PC's 4500 QSOs did not reach the stream within a minute");
    return;
  }
  auto other_folder = StationFolder(0, server, "PC2");
  LogWatch other_log(other_folder->path() + "/DL1ABC.log");
  PtyProgram other(Binary(), other_folder->path());
  if (!other.Started() || !StationToEntryLine(other, server, "PC2", &other_log, 4500)) {
    state.SkipWithError("the second PC did not reach its entry line sharing the log");
    return;
  }
  ContestFolder alone_folder(4500);
  PtyProgram alone(Binary(), alone_folder.path());
  if (!alone.Started() || !alone.ToOperatingScreen()) {
    state.SkipWithError("the PC alone did not reach the operating screen");
    return;
  }
  program.Settle(1000);
  if (link == kDown) server.process().Kill();
  if (link == kStalled) server.process().Stall();
  program.Settle(500);
  Typist station(program, &other, 9000);
  Typist single(alone, nullptr, 19000);
  bool echoed = true;
  for (auto _ : state) {
    while (echoed && station.us.size() < kKeys) {
      echoed = station.TypeSix() && single.TypeSix();
      alone.Drain();
      program.Drain();
    }
  }
  // What the second PC logged meanwhile and the measured one took in: with
  // the server up the letters were typed between arrivals.
  LogWatch log(folder->path() + "/DL1ABC.log");
  log.Poll();
  state.counters["qsos_from_other"] = log.Qsos() - 4500 - station.logged;
  server.process().Resume();
  if (!echoed) {
    state.SkipWithError("a key was not echoed within a second");
    return;
  }
  const double p50 = Percentile(station.us, 0.50), p99 = Percentile(station.us, 0.99);
  const double alone_p50 = Percentile(single.us, 0.50), alone_p99 = Percentile(single.us, 0.99);
  state.counters["p50_ms"] = p50 / 1000;
  state.counters["p99_ms"] = p99 / 1000;
  state.counters["max_ms"] = Percentile(station.us, 1.0) / 1000;
  state.counters["alone_p50_ms"] = alone_p50 / 1000;
  state.counters["alone_p99_ms"] = alone_p99 / 1000;
  state.counters["alone_max_ms"] = Percentile(single.us, 1.0) / 1000;
  state.counters["p50_vs_alone"] = p50 / alone_p50;
  state.counters["p99_vs_alone"] = p99 / alone_p99;
}
BENCHMARK(BM_KeystrokeToEchoOnAStation)
    ->ArgName("link")  // 1 server up, 2 server killed, 3 server stopped
    ->Arg(kUp)
    ->Arg(kDown)
    ->Arg(kStalled)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kolvarn::testing
