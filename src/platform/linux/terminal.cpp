#include "platform/linux/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/linux/signals.h"

namespace kolvarn::linux_platform {
namespace {

uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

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

ProgramExit SignalExit(int sig) {
  std::string message;
  if (sig != SIGHUP) message = std::string("kolvarn: ended by signal ") + strsignal(sig);
  return ProgramExit{128 + sig, message};
}

std::unique_ptr<Terminal> Terminal::Open(TextScreen& screen, CodePage page, std::string& error) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("kolvarn needs a terminal: /dev/tty: ") + std::strerror(errno);
    return nullptr;
  }
  return OpenOn(fd, screen, page, error);
}

std::unique_ptr<Terminal> Terminal::OpenOn(int fd, TextScreen& screen, CodePage page, std::string& error) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    error = std::string("kolvarn needs a terminal: ") + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  TerminalCaps caps;
  std::string caps_error;
  if (!TerminalCaps::Load(nullptr, caps, caps_error)) caps = TerminalCaps::Ansi16();
  const int wake_fd = InstallSignalHandlers();
  return std::unique_ptr<Terminal>(new Terminal(fd, wake_fd, saved, std::move(caps), screen, page));
}

Terminal::Terminal(int fd, int wake_fd, const termios& saved, TerminalCaps caps, TextScreen& screen,
                   CodePage page)
    : fd_(fd), wake_fd_(wake_fd), saved_(saved), screen_(screen), renderer_(std::move(caps), page, fd) {
  const termios raw = RawMode(saved_);
  tcsetattr(fd_, TCSAFLUSH, &raw);
  SetEmergencyTerminal(fd_, saved_, renderer_.StopBytes());
  renderer_.Start();
  UpdateSize();
}

Terminal::~Terminal() {
  Restore();
  close(fd_);
}

void Terminal::Restore() {
  if (restored_) return;
  restored_ = true;
  ClearEmergencyTerminal();
  renderer_.Stop();
  tcsetattr(fd_, TCSAFLUSH, &saved_);  // also drops keys typed but not read
  RestoreDefaultSignalHandlers();
}

void Terminal::UpdateSize() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    renderer_.SetSize(ws.ws_row, ws.ws_col);
  }
}

void Terminal::BeforeWait() {
  if (const int sig = TerminationSignal()) throw SignalExit(sig);
  if (TakeResize()) {
    UpdateSize();
    renderer_.Invalidate();  // whatever the terminal did meanwhile, draw it all again
  }
  renderer_.Render(screen_);
  if (renderer_.OutputFailed()) {
    NoteHangup();
    throw SignalExit(SIGHUP);
  }
}

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, CodePage page) : terminal_(terminal), page_(page) {}

bool TerminalKeyboard::Deliverable() {
  if (terminal_.TooSmall()) {
    codes_.clear();  // typed blind: dropped rather than acted on later
    return false;
  }
  return !codes_.empty();
}

bool TerminalKeyboard::KeyPressed() {
  terminal_.BeforeWait();
  if (codes_.empty()) Pump(0);
  return Deliverable();
}

uint8_t TerminalKeyboard::ReadKey() {
  for (;;) {
    terminal_.BeforeWait();
    if (Deliverable()) {
      const uint8_t c = codes_.front();
      codes_.pop_front();
      return c;
    }
    Pump(-1);
  }
}

void TerminalKeyboard::Pump(int timeout_ms) {
  for (;;) {
    int wait = timeout_ms;
    if (!bytes_.empty()) {  // the start of a sequence: give the rest a moment
      const int64_t left =
          int64_t{kEscWaitMs} * 1000 - static_cast<int64_t>(MonotonicUs() - incomplete_since_us_);
      if (left <= 0) {
        Decode(true);
        return;
      }
      wait = static_cast<int>((left + 999) / 1000);
    }
    pollfd fds[2] = {{terminal_.InputFd(), POLLIN, 0}, {terminal_.WakeFd(), POLLIN, 0}};
    const int n = poll(fds, terminal_.WakeFd() >= 0 ? 2 : 1, wait);
    if (n < 0) return;  // a signal: the caller's next BeforeWait looks at it
    if (n > 0 && (fds[1].revents & POLLIN)) {
      DrainWakePipe();
      return;
    }
    if (n > 0 && fds[0].revents) {
      char buf[512];
      const ssize_t got = read(terminal_.InputFd(), buf, sizeof buf);
      if (got > 0) {
        bytes_.append(buf, static_cast<size_t>(got));
        Decode(false);
        if (bytes_.empty()) return;
        continue;
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
      NoteHangup();  // end of input or an error: the terminal is gone
      return;
    }
    if (bytes_.empty()) return;  // nothing came in time
  }
}

void TerminalKeyboard::Decode(bool final) {
  bool used = false;
  while (!bytes_.empty()) {
    const DecodedKey d = DecodeKey(bytes_, page_, !final);
    if (d.incomplete) break;
    for (uint8_t k = 0; k < d.count; ++k) codes_.push_back(d.codes[k]);
    bytes_.erase(0, d.consumed);
    used = true;
  }
  if (bytes_.empty()) {
    incomplete_since_us_ = 0;
  } else if (used || incomplete_since_us_ == 0) {
    incomplete_since_us_ = MonotonicUs();
  }
}

}  // namespace kolvarn::linux_platform
