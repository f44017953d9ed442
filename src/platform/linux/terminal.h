// The operator's terminal: raw byte input, the renderer on the same tty, size
// changes, and putting everything back on the way out. Also the Keyboard built
// on the key decoder.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/codepage.h"
#include "platform/linux/input_reader.h"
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

// How typed keys are read: the code page of typed letters and whether the
// terminal sends Alt by setting the 8th bit (kolvarn.cfg ALT8BIT).
struct KeyboardSettings {
  CodePage page = CodePage::k437;
  bool eight_bit_alt = false;
};

class Terminal : public WaitHook {
 public:
  // Takes over the controlling terminal (/dev/tty): raw input without signals
  // or flow control, alternate screen, keys read as they arrive. nullptr and a
  // reason when there is none.
  static std::unique_ptr<Terminal> Open(TextScreen& screen, KeyboardSettings keys, std::string& error);
  // The same on a terminal already open (a pty in tests); takes over the fd.
  static std::unique_ptr<Terminal> OpenOn(int fd, TextScreen& screen, KeyboardSettings keys, std::string& error);
  static std::unique_ptr<Terminal> OpenOn(int fd, TextScreen& screen, CodePage page, std::string& error) {
    return OpenOn(fd, screen, KeyboardSettings{page}, error);
  }
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Puts the terminal back as it was; safe to call more than once.
  void Restore();

  void BeforeWait() override;  // render, look at signals and size; beeps for dropped keys
  int InputFd() const { return fd_; }
  int WakeFd() const { return wake_fd_; }
  bool TooSmall() const { return renderer_.TooSmall(); }
  TerminalRenderer& renderer() { return renderer_; }
  InputReader& input() { return input_; }

 private:
  Terminal(int fd, int wake_fd, const termios& saved, TerminalCaps caps, TextScreen& screen,
           KeyboardSettings keys);
  void UpdateSize();

  int fd_;
  int wake_fd_;
  termios saved_;
  TextScreen& screen_;
  TerminalRenderer renderer_;
  InputReader input_;
  bool restored_ = false;
};

// Whether there is a controlling terminal to take over; why not, when there is
// none. Asked before anything in the contest folder is touched.
bool HasTerminal(std::string& error);

// Empty when the locale's character set is UTF-8; otherwise what that means
// for the screen and how to mend it.
std::string LocaleProblem();

// The exit that a termination signal or a lost terminal asks for.
ProgramExit SignalExit(int sig);

// Decoded keys from the terminal's type-ahead queue. KeyPressed never blocks;
// the waits end the moment a key is queued. While the window is too small to
// show the program, typed keys are dropped, all but Esc, which still stops
// what is going on (a CW message).
class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(Terminal& terminal);
  bool KeyPressed() override;
  uint8_t ReadKey() override;
  bool WaitForKeyUntilUs(uint64_t deadline) override;
  bool WaitForInputUntilUs(uint64_t deadline, NewsSet listen) override;
  NewsSet TakeNews(NewsSet of) override;

 private:
  bool Deliverable();
  // Sleeps until a key is queued, a signal comes or the deadline (0: none).
  void Sleep(uint64_t deadline);

  Terminal& terminal_;
};

}  // namespace kolvarn::linux_platform
