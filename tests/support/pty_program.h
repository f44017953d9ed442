// The real kolvarn binary on a pseudo-terminal of 80 x 25 in a contest folder
// of its own, driven byte by byte: for latency tests and benchmarks that need
// the program's own input path without a terminal multiplexer in between.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kolvarn::testing {

// A fresh folder with the reference files, MOLV.ini of DL1ABC (14 MHz, CW,
// OPERATING, CW port NONE), kolvarn.cfg with the ALSA device `audio` (none:
// silence), and DL1ABC.log with `qsos` QSOs. Removed by the destructor.
class ContestFolder {
 public:
  explicit ContestFolder(int qsos, const std::string& audio = "none");
  ~ContestFolder();
  ContestFolder(const ContestFolder&) = delete;
  ContestFolder& operator=(const ContestFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class PtyProgram {
 public:
  // Starts `binary` in `folder` with TERM=xterm-256color.
  PtyProgram(const std::string& binary, const std::string& folder);
  ~PtyProgram();  // ends the program (SIGTERM, then SIGKILL) if still running
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void Write(std::string_view bytes);
  // Changes the terminal's size (the program gets SIGWINCH).
  void Resize(int rows, int cols);
  // Reads output until its text (escape sequences left out) since the last
  // Forget contains `text`; false after timeout_ms.
  bool WaitForText(std::string_view text, int timeout_ms);
  // Reads whatever comes for ms milliseconds.
  void Settle(int ms);
  // Reads what is there now, without waiting: a program whose terminal is
  // not read stops at its next write.
  void Drain();
  void Forget() { text_.clear(); }
  // Every byte read from the terminal so far, escape sequences included.
  uint64_t BytesRead() const { return bytes_read_; }
  // Takes the program from the memory prompt to the operating screen with the
  // previous setup, in CW: ToLogShown, then ToEntryLine.
  bool ToOperatingScreen();
  // From the memory prompt until the operating screen shows the log (a PC
  // of a station may still be taking the station's log then).
  bool ToLogShown();
  // Until a letter typed into the call field is drawn, then into CW.
  bool ToEntryLine();
  bool ToCw();
  // From CW to SSB with Alt+M: the entry line's mode reads SB.
  bool ToSsb();
  // Microseconds from writing `key` to the first output whose text holds
  // `echo`; -1 when it did not come within a second.
  int64_t TimeToEcho(std::string_view key, std::string_view echo);
  // Waits for the program to end; its exit status, or -1 after timeout_ms.
  int WaitExit(int timeout_ms);

 private:
  bool ReadSome(int timeout_ms);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string text_;
  bool in_escape_ = false;
  std::string escape_;
  uint64_t bytes_read_ = 0;
};

// Keystroke to echo as the benchmarks time it: letters typed into the call
// field at a fast operator's pace (10 ms apart), six at a time and then
// erased, until `us` holds `keys` echo times in microseconds. `before_six`,
// when given, runs before each six (to start a message, say). False when a
// letter was not echoed within a second.
bool TimeTypedLetters(PtyProgram& program, size_t keys, std::vector<double>& us,
                      const std::function<void()>& before_six = {});

// Scheduler figures of a running process, summed over its threads.
struct ProcessFigures {
  uint64_t cpu_ns = 0;            // time on a CPU
  uint64_t context_switches = 0;  // voluntary and forced: each is a wake-up or a preemption
};
ProcessFigures FiguresOf(pid_t pid);

double Percentile(std::vector<double> values, double q);

// $KOLVARN_BINARY when set (to compare two builds on the same machine),
// otherwise `built`, the binary built beside the caller.
std::string BinaryUnderTest(const char* built);
uint64_t MonotonicUs();

}  // namespace kolvarn::testing
