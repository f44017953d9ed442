/*
 * Takes over a tty in raw mode, runs a renderer and an input reader on the same descriptor, and
 * builds a blocking keyboard on the pair. The keyboard's wait loops call Terminal::BeforeWait
 * first, which turns a pending signal or failed output into a thrown ProgramExit and brings the
 * screen up to date, and then look at the queue. If there is nothing to deliver, Sleep blocks on
 * the reader's descriptor and the signal wake pipe. Sleep reports no result: the loop around it
 * goes back to BeforeWait and decides afresh.
 */
#include "platform/linux/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/linux/monotonic_clock.h"
#include "platform/linux/signals.h"
#include "platform/linux/system_services.h"

namespace kolvarn::linux_platform {
namespace {

// Changes a copy, so the modes kept for Restore stay untouched. With ISIG off Ctrl-C arrives as
// byte 3 instead of raising a signal, with ICRNL off Enter arrives as carriage return, and with
// OPOST off the renderer's bytes pass through unaltered.
termios RawMode(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

// Follows the shell's convention for exit codes: SIGTERM, 15, gives 143. A hangup carries no
// message, as it stands for a lost terminal.
ProgramExit SignalExit(int sig) {
  std::string message;
  if (sig != SIGHUP) message = std::string("kolvarn: ended by signal ") + strsignal(sig);
  return ProgramExit{128 + sig, message};
}

namespace {

// The controlling terminal, or -1 and why not.
int OpenControllingTerminal(std::string& error) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) error = std::string("needs a terminal (/dev/tty: ") + std::strerror(errno) + ")";
  return fd;
}

}  // namespace

bool HasTerminal(std::string& error) {
  const int fd = OpenControllingTerminal(error);
  if (fd < 0) return false;
  termios t{};
  const bool is_terminal = tcgetattr(fd, &t) == 0;
  // The reason is built before close, which could overwrite errno.
  if (!is_terminal) error = std::string("needs a terminal (/dev/tty: ") + std::strerror(errno) + ")";
  close(fd);
  return is_terminal;
}

std::string LocaleProblem() {
  const char* codeset = nl_langinfo(CODESET);
  const std::string set = codeset != nullptr ? codeset : "";
  if (set == "UTF-8") return {};
  return "the terminal's character set is " + (set.empty() ? std::string("unknown") : set) +
         ", not UTF-8: the screen's lines and blocks are drawn with look-alikes (+ - | #); "
         "a UTF-8 locale (LANG=C.UTF-8) shows them as they are";
}

std::unique_ptr<Terminal> Terminal::Open(TextScreen& screen, KeyboardSettings keys, std::string& error) {
  const int fd = OpenControllingTerminal(error);
  if (fd < 0) return nullptr;
  // OpenOn owns the descriptor from here and closes it on failure, so it must not be closed again
  // here.
  std::unique_ptr<Terminal> terminal = OpenOn(fd, screen, keys, error);
  // The operator's terminal follows the locale; UTF-8 there needs nothing.
  if (terminal && !LocaleProblem().empty()) terminal->renderer().UseLocaleCharacterSet();
  return terminal;
}

std::unique_ptr<Terminal> Terminal::OpenOn(int fd, TextScreen& screen, KeyboardSettings keys,
                                           std::string& error) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    error = std::string("needs a terminal (") + std::strerror(errno) + ")";
    close(fd);
    return nullptr;
  }
  TerminalCaps caps;
  std::string caps_error;
  // A missing or unusable terminfo entry is not fatal: the plain ANSI strings take over and the
  // reason is dropped.
  if (!TerminalCaps::Load(nullptr, caps, caps_error)) caps = TerminalCaps::Ansi16();
  const int wake_fd = InstallSignalHandlers();
  return std::unique_ptr<Terminal>(new Terminal(fd, wake_fd, saved, std::move(caps), screen, keys));
}

Terminal::Terminal(int fd, int wake_fd, const termios& saved, TerminalCaps caps, TextScreen& screen,
                   KeyboardSettings keys)
    : fd_(fd),
      wake_fd_(wake_fd),
      saved_(saved),
      screen_(screen),
      renderer_(std::move(caps), keys.page, fd),
      input_(fd, DecodeOptions{keys.page, keys.eight_bit_alt, true}) {
  const termios raw = RawMode(saved_);
  // Flushing discards pending input, so it has to come before renderer_.Start sends its key
  // queries, or their answers could be lost.
  tcsetattr(fd_, TCSAFLUSH, &raw);
  // Registered before the alternate screen is entered, so the saved modes and stop bytes are
  // already on record when there is something to undo.
  SetEmergencyTerminal(fd_, saved_, renderer_.StopBytes());
  renderer_.Start();
  UpdateSize();
  input_.Start();
}

Terminal::~Terminal() {
  Restore();
  close(fd_);
}

void Terminal::Restore() {
  if (restored_) return;
  restored_ = true;
  input_.Stop();
  ClearEmergencyTerminal();
  renderer_.Stop();
  // The flush also waits for written output to drain, so the stop bytes go out under the raw
  // modes.
  tcsetattr(fd_, TCSAFLUSH, &saved_);  // also drops keys typed but not read
  RestoreDefaultSignalHandlers();
}

void Terminal::UpdateSize() {
  winsize ws{};
  // A terminal that reports 0 rows or columns leaves the previous size in force.
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    renderer_.SetSize(ws.ws_row, ws.ws_col);
  }
}

void Terminal::BeforeWait() {
  if (const int sig = TerminationSignal()) throw SignalExit(sig);
  if (TakeContinued()) {
    // Whoever stopped us (a shell, SIGSTOP from outside) may have put the
    // terminal in its own modes and drawn over the screen: take both back.
    const termios raw = RawMode(saved_);
    // Draining, unlike the flush at start-up, keeps keys that were typed but not yet read.
    tcsetattr(fd_, TCSADRAIN, &raw);
    renderer_.Start();
    UpdateSize();
  }
  if (TakeResize()) {
    UpdateSize();
    renderer_.Invalidate();  // whatever the terminal did meanwhile, draw it all again
  }
  if (input_.queue().TakeDropped() > 0) renderer_.Bell();
  renderer_.Render(screen_);
  // Looked at after Render, so a write that fails in this very call ends the program now, not at
  // the next wait.
  if (renderer_.OutputFailed()) {
    NoteHangup();
    throw SignalExit(SIGHUP);
  }
}

TerminalKeyboard::TerminalKeyboard(Terminal& terminal) : terminal_(terminal) {}

// The queue is thinned before it is tested, so with a window too small a queue of letters alone
// counts as empty.
bool TerminalKeyboard::Deliverable() {
  KeyQueue& queue = terminal_.input().queue();
  if (terminal_.TooSmall()) queue.KeepOnlyEsc();  // typed blind: dropped rather than acted on later
  return !queue.Empty();
}

bool TerminalKeyboard::KeyPressed() {
  terminal_.BeforeWait();
  return Deliverable();
}

uint8_t TerminalKeyboard::ReadKey() {
  for (;;) {
    terminal_.BeforeWait();
    uint8_t code = 0;
    if (Deliverable() && terminal_.input().queue().Pop(code)) return code;
    Sleep(0);
  }
}

bool TerminalKeyboard::WaitForKeyUntilUs(uint64_t deadline) {
  for (;;) {
    terminal_.BeforeWait();
    if (Deliverable()) return true;
    // Tested after the queue, so a key already there wins over a deadline that has passed. A
    // deadline of 0 returns here at once and never reaches Sleep, where 0 means no limit.
    if (MonotonicUs() >= deadline) return false;
    Sleep(deadline);
  }
}

bool TerminalKeyboard::WaitForInputUntilUs(uint64_t deadline, NewsSet listen) {
  for (;;) {
    terminal_.BeforeWait();
    if (Deliverable() || HasNews(listen)) return true;
    if (MonotonicUs() >= deadline) return false;
    Sleep(deadline == kNoDeadline ? 0 : deadline);
  }
}

NewsSet TerminalKeyboard::TakeNews(NewsSet of) { return linux_platform::TakeNews(of); }

void TerminalKeyboard::Sleep(uint64_t deadline) {
  InputReader& input = terminal_.input();
  uint64_t now = MonotonicUs();
  if (deadline != 0 && now >= deadline) return;
  if (deadline == 0 || deadline - now > MonotonicTimer::kSpinUs) {
    timespec timeout{};
    timespec* wait = nullptr;
    if (deadline != 0) {
      // The enclosing test keeps this unsigned subtraction from wrapping. A deadline 2,500,200 us
      // away leaves 2,500,000, that is 2 s and 500,000,000 ns.
      const uint64_t left = deadline - MonotonicTimer::kSpinUs - now;
      timeout.tv_sec = static_cast<time_t>(left / 1000000u);
      timeout.tv_nsec = static_cast<long>((left % 1000000u) * 1000u);
      wait = &timeout;
    }
    pollfd fds[2] = {{input.ReadyFd(), POLLIN, 0}, {terminal_.WakeFd(), POLLIN, 0}};
    // Without a wake descriptor the second entry is not polled; its revents stays 0, so the pipe
    // is not drained below.
    const int n = ppoll(fds, terminal_.WakeFd() >= 0 ? 2 : 1, wait, nullptr);
    if (n > 0 && (fds[0].revents & POLLIN)) input.ClearReady();
    if (n > 0 && (fds[1].revents & POLLIN)) DrainWakePipe();
    return;  // the caller looks at signals and the queue, then comes back
  }
  // The last stretch: spin, since a sleep would overshoot; a key still ends it.
  while (input.queue().Empty() && !input.Ended() && !TerminationSignal()) {
    now = MonotonicUs();
    if (now >= deadline) return;
  }
}

}  // namespace kolvarn::linux_platform
