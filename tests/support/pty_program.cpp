/*
 * Runs a program in an 80 by 25 pseudo-terminal, types keys into it and watches its output, for
 * tests and timing. Output enters text_ through ReadSome, and every wait here is a loop around it
 * with a deadline on the monotonic clock. ContestFolder prepares the folder the program runs in;
 * the To... methods then take it screen by screen to the entry line, each relying on the state the
 * one before it left.
 */
#include "pty_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "contest_log_generator.h"

namespace kolvarn::testing {
namespace fs = std::filesystem;

uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000 + uint64_t(ts.tv_nsec) / 1000;
}

// Picks the nearest rank without interpolating: q 0.95 of 101 values is index 95 after sorting.
// The vector is a copy, so the caller's order stays.
double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i =
      std::min(v.size() - 1, static_cast<size_t>(std::lround(q * double(v.size() - 1))));
  return v[i];
}

ContestFolder::ContestFolder(int qsos, const std::string& audio) {
  char tmpl[] = "/tmp/kolvarn-pty-XXXXXX";
  // On failure path_ stays empty and the destructor removes nothing.
  if (mkdtemp(tmpl) == nullptr) return;
  path_ = tmpl;
  for (const char* f : {"Texts.lst", "DXCC.lst", "Stns.dta"}) {
    const fs::path from = fs::path(KOLVARN_SOURCE_DIR) / "data" / f;
    if (fs::exists(from)) fs::copy_file(from, fs::path(path_) / f);
  }
  std::ofstream(path_ + "/MOLV.ini", std::ios::binary) << "DL1ABC\r\n4117 3\r\n001\r\nT191425\r\n";
  std::ofstream(path_ + "/kolvarn.cfg", std::ios::binary) << "AUDIO = " << audio << "\n";
  GeneratedLogOptions log;
  log.QsoCount = qsos;
  log.EndSection = false;
  std::ofstream(path_ + "/DL1ABC.log", std::ios::binary) << GenerateContestLog(log);
}

ContestFolder::~ContestFolder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

PtyProgram::PtyProgram(const std::string& binary, const std::string& folder) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  const pid_t pid = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid < 0) return;
  if (pid == 0) {
    // The child leaves through _exit, so it does not run the test process's exit handlers or flush
    // its copied buffers. WaitExit reports 126 for a bad folder and 127 for a program that could
    // not be run.
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_ = pid;
  // Without O_NONBLOCK a write to a full pty would block, and Write could not wait with poll.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  // WaitExit(0) reaps a program that has already ended; one still running gets SIGTERM and two
  // seconds before SIGKILL. The master is closed last because WaitExit reads from it.
  if (pid_ > 0 && WaitExit(0) == -1) {
    kill(pid_, SIGTERM);
    if (WaitExit(2000) == -1) {
      kill(pid_, SIGKILL);
      WaitExit(2000);
    }
  }
  if (master_ >= 0) close(master_);
}

void PtyProgram::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // The pty takes no more input for now; wait for room, then send the rest.
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

void PtyProgram::Resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The kernel also sends SIGWINCH to the terminal's foreground processes when the size changes.
  ioctl(master_, TIOCSWINSZ, &ws);
}

// Keeps the text of the output: CSI and two-byte escape sequences are left out.
bool PtyProgram::ReadSome(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[65536];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  bytes_read_ += static_cast<uint64_t>(n);
  for (ssize_t i = 0; i < n; ++i) {
    const char c = buf[i];
    // The escape state is kept in members, so a sequence split between two reads is still left out
    // whole.
    if (in_escape_) {
      escape_ += c;
      // ESC [ 3 1 m ends at the m; the [ lies in the final byte range too, hence the size test.
      // ESC ( B takes three bytes, ESC 7 two.
      const bool csi = escape_.size() >= 2 && escape_[1] == '[';
      if ((!csi && escape_.size() >= 3) || (escape_.size() == 2 && !csi && c != '(' && c != ')') ||
          (csi && escape_.size() > 2 && c >= 0x40 && c <= 0x7E)) {
        in_escape_ = false;
      }
      continue;
    }
    if (c == '\x1b') {
      in_escape_ = true;
      escape_ = c;
      continue;
    }
    text_ += c;
  }
  // Keeps the text bounded on long runs; only the latest 100,000 bytes remain to be searched.
  if (text_.size() > 1'000'000) text_.erase(0, text_.size() - 100'000);
  return true;
}

bool PtyProgram::WaitForText(std::string_view text, int timeout_ms) {
  const uint64_t end = MonotonicUs() + uint64_t(timeout_ms) * 1000;
  while (text_.find(text) == std::string::npos) {
    const uint64_t now = MonotonicUs();
    if (now >= end) return false;
    // Rounded up to whole milliseconds: with 1 us left, poll gets 1 and not 0, which would spin.
    ReadSome(static_cast<int>((end - now + 999) / 1000));
  }
  return true;
}

void PtyProgram::Settle(int ms) {
  const uint64_t end = MonotonicUs() + uint64_t(ms) * 1000;
  for (uint64_t now = MonotonicUs(); now < end; now = MonotonicUs()) {
    ReadSome(static_cast<int>((end - now + 999) / 1000));
  }
}

void PtyProgram::Drain() {
  // A timeout of 0 takes what has already arrived and does not wait for more.
  while (ReadSome(0)) {
  }
}

bool PtyProgram::ToOperatingScreen() { return ToLogShown() && ToEntryLine(); }

bool PtyProgram::ToLogShown() {
  if (!WaitForText("kB free memory", 20000)) return false;
  Forget();
  Write(" ");
  if (!WaitForText("previous setup", 10000)) return false;
  Forget();
  Write("\n");  // Ctrl+J, the same as Ctrl+Enter
  return WaitForText("DL1ABC log:", 30000);
}

bool PtyProgram::ToEntryLine() {
  // Keys typed while the log is replayed are dropped: the screen is ready
  // once a letter typed into the call field comes back.
  for (int tries = 0; tries < 100; ++tries) {
    // A dropped letter costs the full second that TimeToEcho waits, so the 100 tries can last well
    // over a minute.
    if (TimeToEcho("Z", "Z") >= 0) {
      // DEL takes the test letter out of the call field again.
      Write("\x7f");
      Settle(200);
      Forget();
      return ToCw();
    }
  }
  return false;
}

// The replayed log's last QSO sets the mode; Alt+M toggles it, and in CW the
// key bar shows the sender's speed.
bool PtyProgram::ToCw() {
  // Two tries suffice for a toggle: if the program was already in CW, the first leaves it and the
  // second returns.
  for (int tries = 0; tries < 2; ++tries) {
    Forget();
    Write("\x1bm");
    if (WaitForText("WpM", 500)) {
      Settle(100);
      Forget();
      return true;
    }
  }
  return false;
}

// Toggles once only, so the program must be in CW beforehand. "SB" matches both USB and LSB.
bool PtyProgram::ToSsb() {
  Forget();
  Write("\x1bm");
  if (!WaitForText("SB", 500)) return false;
  Settle(100);
  Forget();
  return true;
}

int64_t PtyProgram::TimeToEcho(std::string_view key, std::string_view echo) {
  // Output still waiting from earlier keys is read and dropped first, so it cannot pass for the
  // echo.
  Drain();
  Forget();
  const uint64_t t0 = MonotonicUs();
  Write(key);
  const uint64_t end = t0 + 1'000'000;
  while (text_.find(echo) == std::string::npos) {
    const uint64_t now = MonotonicUs();
    if (now >= end) return -1;
    ReadSome(static_cast<int>((end - now + 999) / 1000));
  }
  return static_cast<int64_t>(MonotonicUs() - t0);
}

bool TimeTypedLetters(PtyProgram& program, size_t keys, std::vector<double>& us,
                      const std::function<void()>& before_six) {
  const std::string letters = "UAXKQZ";
  // Checked only between rounds of six, so asking for 10 from an empty list gives 12. Times are
  // appended to what us already holds.
  while (us.size() < keys) {
    if (before_six) before_six();
    for (char c : letters) {
      const int64_t t = program.TimeToEcho(std::string(1, c), std::string(1, c));
      if (t < 0) return false;
      us.push_back(double(t));
      usleep(10'000);
    }
    // One DEL for each letter empties the field for the next round.
    for (size_t i = 0; i < letters.size(); ++i) program.Write("\x7f");
    program.Settle(30);
  }
  return true;
}

int PtyProgram::WaitExit(int timeout_ms) {
  if (pid_ <= 0) return -1;
  const uint64_t end = MonotonicUs() + uint64_t(timeout_ms) * 1000;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      // A program ended by a signal gives 128 plus its number, so SIGKILL gives 137. With pid_ now
      // -1, later calls return -1, the same as for one still running.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (MonotonicUs() >= end) return -1;
    ReadSome(5);  // keep the pty drained so the program can finish its output
  }
}

// Adds up the threads alive at this moment; the share of threads that have ended is not included.
ProcessFigures FiguresOf(pid_t pid) {
  ProcessFigures f;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return f;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string base = tasks + "/" + e->d_name;
    std::ifstream sched(base + "/schedstat");
    uint64_t ns = 0;
    // The first number in schedstat is the time spent on the CPU, in nanoseconds.
    if (sched >> ns) f.cpu_ns += ns;
    std::ifstream status(base + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        f.context_switches += std::strtoull(line.substr(line.find(':') + 1).c_str(), nullptr, 10);
      }
    }
  }
  closedir(dir);
  return f;
}

std::string BinaryUnderTest(const char* built) {
  const char* b = std::getenv("KOLVARN_BINARY");  // NOLINT(concurrency-mt-unsafe): read before any thread
  // A variable that is set but empty counts as not set.
  return b && *b ? b : built;
}

}  // namespace kolvarn::testing
