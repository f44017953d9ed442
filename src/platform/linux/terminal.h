// The operator's terminal: raw byte input, the renderer on the same tty, size
// changes, and putting everything back on the way out. Also the Keyboard built
// on the key decoder.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/codepage.h"
#include "platform/linux/terminal_renderer.h"
#include "platform/platform.h"

namespace kolvarn::linux_platform {

// Called before every wait: brings the terminal up to date and ends the
// program (throws ProgramExit) when a signal asked for that.
class WaitHook {
 public:
  virtual ~WaitHook() = default;
  virtual void BeforeWait() = 0;
};

class Terminal : public WaitHook {
 public:
  // Takes over the controlling terminal (/dev/tty): raw input without signals
  // or flow control, alternate screen. nullptr and a reason when there is none.
  static std::unique_ptr<Terminal> Open(TextScreen& screen, CodePage page, std::string& error);
  // The same on a terminal already open (a pty in tests); takes over the fd.
  static std::unique_ptr<Terminal> OpenOn(int fd, TextScreen& screen, CodePage page, std::string& error);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Puts the terminal back as it was; safe to call more than once.
  void Restore();

  void BeforeWait() override;  // render, look at signals and size
  int InputFd() const { return fd_; }
  int WakeFd() const { return wake_fd_; }
  bool TooSmall() const { return renderer_.TooSmall(); }
  TerminalRenderer& renderer() { return renderer_; }

 private:
  Terminal(int fd, int wake_fd, const termios& saved, TerminalCaps caps, TextScreen& screen, CodePage page);
  void UpdateSize();

  int fd_;
  int wake_fd_;
  termios saved_;
  TextScreen& screen_;
  TerminalRenderer renderer_;
  bool restored_ = false;
};

// The exit that a termination signal or a lost terminal asks for.
ProgramExit SignalExit(int sig);

// Decoded keys from the terminal. KeyPressed never blocks, except for the few
// milliseconds that tell a lone Esc from the start of a key sequence.
class TerminalKeyboard : public Keyboard {
 public:
  static constexpr int kEscWaitMs = 10;

  TerminalKeyboard(Terminal& terminal, CodePage page);
  bool KeyPressed() override;
  uint8_t ReadKey() override;

 private:
  // Reads what is there, waiting up to timeout_ms (-1: until something
  // happens) for the first byte; then decodes.
  void Pump(int timeout_ms);
  void Decode(bool final);
  bool Deliverable();

  Terminal& terminal_;
  CodePage page_;
  std::string bytes_;
  std::deque<uint8_t> codes_;
  uint64_t incomplete_since_us_ = 0;
};

}  // namespace kolvarn::linux_platform
