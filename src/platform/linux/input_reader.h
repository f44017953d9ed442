// Reads the terminal on a thread of its own, as the bytes arrive, so that each
// read carries its true arrival time whatever the program is doing (inside a
// tone, a rewrite, a dialog's work); decodes them with the Esc window measured
// between those times and puts the keys in the bounded type-ahead queue. The
// program's waits sleep on ReadyFd and wake the moment a key is queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/key_decoder.h"
#include "platform/key_queue.h"

namespace kolvarn::linux_platform {

class InputReader {
 public:
  static constexpr uint64_t kAnswerWindowUs = 3'000'000;  // a slow ssh link answers well within it

  // Reads `fd` (not owned) once Start is called.
  InputReader(int fd, DecodeOptions options);
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  void Start();
  // Ends the thread; bytes not yet read stay in the terminal. Safe twice.
  void Stop();

  KeyQueue& queue() { return queue_; }
  // Readable while keys were queued (or the input ended) since the last ClearReady.
  int ReadyFd() const { return ready_fd_; }
  void ClearReady();
  // The terminal went away (end of input or a read error).
  bool Ended() const { return ended_.load(); }
  // The terminal answered that it reports Alt in its own sequences, so ESC and
  // a key are two keys from then on.
  bool AltReported() const { return alt_reported_.load(); }

 private:
  void Run();
  void Take(const DecodedKey& d);

  int fd_;
  int stop_fd_ = -1;
  int ready_fd_ = -1;
  TimedKeyDecoder decoder_;
  KeyQueue queue_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> alt_reported_{false};
  bool kitty_flags_ = false;
  long modify_other_keys_ = 0;
  // The terminal's answers to the start-up queries are believed only until
  // the last of them (the device attributes) has come, and at most for a few
  // seconds after Start: later "answers" are typed or pasted bytes, and must
  // not switch how Esc and Alt are read in the middle of a run.
  bool answers_awaited_ = true;
  uint64_t answers_until_us_ = 0;
};

}  // namespace kolvarn::linux_platform
