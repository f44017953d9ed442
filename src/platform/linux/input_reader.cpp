/*
 * Runs the thread that turns terminal bytes into queued keys. Run sleeps until input, a stop
 * request or the decoder's deadline, feeds what it read to the decoder, and hands each result to
 * Take, which queues keys and uses up the terminal's own reports. Two eventfds link it to the rest
 * of the program: Stop writes stop_fd_ to end the loop, and Run writes ready_fd_ to wake whoever
 * waits for keys.
 */
#include "platform/linux/input_reader.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/linux/monotonic_clock.h"
#include "platform/linux/signals.h"

namespace kolvarn::linux_platform {
namespace {

void Signal(int fd) {
  const uint64_t one = 1;
  ssize_t ignored = write(fd, &one, sizeof one);
  (void)ignored;
}

}  // namespace

InputReader::InputReader(int fd, DecodeOptions options)
    : fd_(fd),
      stop_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      ready_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      decoder_(options) {}

// The thread polls and writes these descriptors, so it must be joined before they are closed.
InputReader::~InputReader() {
  Stop();
  if (stop_fd_ >= 0) close(stop_fd_);
  if (ready_fd_ >= 0) close(ready_fd_);
}

// The answer window is set before the thread exists, so Take can read it without a lock.
void InputReader::Start() {
  if (thread_.joinable()) return;
  answers_until_us_ = MonotonicUs() + kAnswerWindowUs;
  // Signals stay with the main thread, whose waits they are meant to end.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void InputReader::Stop() {
  if (!thread_.joinable()) return;
  Signal(stop_fd_);
  thread_.join();
}

// One read resets the eventfd's count to zero, however many signals came; being non-blocking, it
// also returns when there were none.
void InputReader::ClearReady() {
  uint64_t n = 0;
  ssize_t ignored = read(ready_fd_, &n, sizeof n);
  (void)ignored;
}

// Late reports are dropped here, while ordinary keys pass whatever the time.
void InputReader::Take(const DecodedKey& d) {
  if (d.report != TerminalReport::kNone &&
      (!answers_awaited_ || MonotonicUs() > answers_until_us_)) {
    return;
  }
  switch (d.report) {
    case TerminalReport::kKeyboardFlags:
      kitty_flags_ = d.report_value != 0;
      return;
    case TerminalReport::kModifyOtherKeys:
      modify_other_keys_ = d.report_value;
      return;
    case TerminalReport::kDeviceAttributes:
      // Answered last of the start-up queries: the others have come by now, or never will.
      answers_awaited_ = false;
      // A modify_other_keys_ of 1 is not enough to stop reading ESC and a key as Alt.
      if (kitty_flags_ || modify_other_keys_ >= 2) {
        decoder_.options().escape_alt = false;
        alt_reported_.store(true);
      }
      return;
    case TerminalReport::kNone:
      queue_.Push(d);
      return;
  }
}

void InputReader::Run() {
  // Ordinary priority on purpose: measured, keys reached the screen sooner so
  // than with this thread at real time.
  std::vector<DecodedKey> keys;
  char buf[4096];
  for (;;) {
    timespec timeout{};
    timespec* wait = nullptr;
    if (const uint64_t deadline = decoder_.DeadlineUs()) {
      const uint64_t now = MonotonicUs();
      // Unsigned: without the test a deadline already past would wrap to an enormous wait.
      // 1,250,000 us left becomes 1 s and 250,000,000 ns.
      const uint64_t left = deadline > now ? deadline - now : 0;
      timeout.tv_sec = static_cast<time_t>(left / 1000000u);
      timeout.tv_nsec = static_cast<long>((left % 1000000u) * 1000u);
      wait = &timeout;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    const int n = ppoll(fds, 2, wait, nullptr);
    if (n < 0 && errno != EINTR) break;
    // Looked at before the terminal, so that a stop leaves pending bytes unread.
    if (n > 0 && (fds[1].revents & POLLIN)) break;
    keys.clear();
    // Any event counts, not just POLLIN: after a hangup it is the read that shows the end.
    if (n > 0 && fds[0].revents) {
      const ssize_t got = read(fd_, buf, sizeof buf);
      if (got > 0) {
        decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)), MonotonicUs(), keys);
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ended_.store(true);
        NoteHangup();  // the terminal is gone: the program ends at its next wait
        // No key was queued, but a waiter must still wake; ended_ is already set when it does.
        Signal(ready_fd_);
        break;
      }
    }
    // Runs on each pass, since a timeout brings no bytes and yet may complete a key.
    decoder_.Expire(MonotonicUs(), keys);
    for (const DecodedKey& d : keys) Take(d);
    // A batch of reports alone fills keys but may leave the queue empty, and then nobody is woken.
    if (!keys.empty() && !queue_.Empty()) Signal(ready_fd_);
  }
}

}  // namespace kolvarn::linux_platform
