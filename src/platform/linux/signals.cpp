#include "platform/linux/signals.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace kolvarn::linux_platform {
namespace {

constexpr int kLineSlots = 8;

struct LineSlot {
  std::atomic<int> fd{-1};
  std::atomic<int> kind{0};
  std::atomic<int> idle{0};
};

LineSlot g_lines[kLineSlots];
std::atomic<int> g_termination{0};
std::atomic<bool> g_resize{false};
std::atomic<bool> g_continued{false};
std::atomic<bool> g_watchdog{false};
std::atomic<NewsSet> g_news{0};
int g_wake[2] = {-1, -1};

std::atomic<int> g_tty_fd{-1};
termios g_saved_termios{};
char g_reset_bytes[256];
std::atomic<size_t> g_reset_length{0};

// Every signal whose default action ends the process ends the program in the
// normal way (terminal back, message, 128 + signal), or, for the faults that
// cannot return, restores the terminal before taking effect. SIGALRM is also
// the watchdog of a termination in progress.
const int kTerminationSignals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGVTALRM,
                                   SIGPROF, SIGIO,     SIGPWR,  SIGXCPU, SIGSTKFLT, SIGALRM};
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

void IdleAllLines() {
  for (LineSlot& s : g_lines) {
    const int fd = s.fd.load();
    if (fd < 0) continue;
    if (s.kind.load() == static_cast<int>(LineKind::kSerial)) {
      int bits = TIOCM_DTR | TIOCM_RTS;
      ioctl(fd, TIOCMBIC, &bits);
    } else {
      int value = s.idle.load();
      ioctl(fd, PPWCONTROL, &value);
    }
  }
}

void RestoreTerminalNow() {
  const int fd = g_tty_fd.load();
  if (fd < 0) return;
  const size_t n = g_reset_length.load();
  if (n > 0) {
    ssize_t ignored = write(fd, g_reset_bytes, n);
    (void)ignored;
  }
  tcsetattr(fd, TCSANOW, &g_saved_termios);
}

void Wake() {
  if (g_wake[1] >= 0) {
    const char b = 1;
    ssize_t ignored = write(g_wake[1], &b, 1);
    (void)ignored;
  }
}

void OnTermination(int sig) {
  const int saved_errno = errno;
  IdleAllLines();
  int expected = 0;
  if (sig == SIGALRM && g_watchdog.load()) {
    // The main thread never got round to the request: leave now.
    RestoreTerminalNow();
    _exit(128 + g_termination.load());
  }
  if (!g_termination.compare_exchange_strong(expected, sig)) {
    RestoreTerminalNow();  // a second request: leave now
    _exit(128 + sig);
  }
  g_watchdog.store(true);
  alarm(2);
  Wake();
  errno = saved_errno;
}

// Ctrl+Z cannot reach us (the terminal is raw), but a stop request from
// outside can: the shell gets its terminal back as it left it, and no
// transmitter stays keyed while the program is stopped.
void OnStopRequest(int) {
  const int saved_errno = errno;
  IdleAllLines();
  RestoreTerminalNow();
  (void)raise(SIGSTOP);
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  g_continued.store(true);
  Wake();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  g_resize.store(true);
  Wake();
  errno = saved_errno;
}

void OnCrash(int sig) {
  IdleAllLines();
  RestoreTerminalNow();
  (void)signal(sig, SIG_DFL);  // a crashing process has no fallback
  (void)raise(sig);
}

void Set(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: waits return early and look at the flags
  sigaction(sig, &sa, nullptr);
}

}  // namespace

int InstallSignalHandlers() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  for (int sig : kTerminationSignals) Set(sig, OnTermination);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Set(sig, OnTermination);
  Set(SIGWINCH, OnResize);
  Set(SIGTSTP, OnStopRequest);
  Set(SIGCONT, OnContinue);
  for (int sig : kCrashSignals) Set(sig, OnCrash);
  Set(SIGPIPE, SIG_IGN);
  // A file-size limit then fails the write (EFBIG), which cuts the line back
  // and ends the program with a message, instead of killing it mid-line.
  Set(SIGXFSZ, SIG_IGN);
  return g_wake[0];
}

void RestoreDefaultSignalHandlers() {
  alarm(0);
  g_watchdog.store(false);
  for (int sig : kTerminationSignals) Set(sig, SIG_DFL);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Set(sig, SIG_DFL);
  for (int sig : kCrashSignals) Set(sig, SIG_DFL);
  Set(SIGWINCH, SIG_DFL);
  Set(SIGTSTP, SIG_DFL);
  Set(SIGCONT, SIG_DFL);
}

int TerminationSignal() { return g_termination.load(); }

void ClearTermination() {
  alarm(0);
  g_watchdog.store(false);
  g_termination.store(0);
}

void NoteHangup() {
  int expected = 0;
  g_termination.compare_exchange_strong(expected, SIGHUP);
}

bool TakeResize() { return g_resize.exchange(false); }

bool TakeContinued() { return g_continued.exchange(false); }

void NoteNews(News kind) {
  g_news.fetch_or(NewsBit(kind));
  Wake();
}

void WakeMainThread() { NoteNews(News::kRadio); }

bool HasNews(NewsSet of) { return (g_news.load() & of) != 0; }

NewsSet TakeNews(NewsSet of) { return g_news.fetch_and(~of) & of; }

void DrainWakePipe() {
  char buf[64];
  while (g_wake[0] >= 0 && read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

void SetEmergencyTerminal(int fd, const termios& saved, std::string_view reset_bytes) {
  g_tty_fd.store(-1);
  g_saved_termios = saved;
  const size_t n = std::min(reset_bytes.size(), sizeof g_reset_bytes);
  std::memcpy(g_reset_bytes, reset_bytes.data(), n);
  g_reset_length.store(n);
  g_tty_fd.store(fd);
}

void ClearEmergencyTerminal() { g_tty_fd.store(-1); }

int RegisterKeyingLine(int fd, LineKind kind, uint8_t idle_value) {
  for (int i = 0; i < kLineSlots; ++i) {
    if (g_lines[i].fd.load() >= 0) continue;
    g_lines[i].kind.store(static_cast<int>(kind));
    g_lines[i].idle.store(idle_value);
    g_lines[i].fd.store(fd);
    return i;
  }
  return -1;
}

void UnregisterKeyingLine(int slot) {
  if (slot >= 0 && slot < kLineSlots) g_lines[slot].fd.store(-1);
}

}  // namespace kolvarn::linux_platform
