// The type-ahead buffer between the terminal reader and the program, as the PC
// keyboard buffer was: a fixed number of keys wait, and what is typed beyond
// that is dropped (the terminal beeps). Esc always gets in, so that it reaches
// a CW message being sent however much was typed or pasted ahead of it.
// Filled by one thread and emptied by another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/key_decoder.h"

namespace kolvarn {

class KeyQueue {
 public:
  static constexpr size_t kCapacity = 128;  // keys; one more only for an Esc

  // Queues a decoded key (one code, or 0 and a scan code); false when dropped.
  bool Push(const DecodedKey& key);
  // The next code, as the BIOS delivers them; false when nothing waits.
  bool Pop(uint8_t& code);
  bool Empty() const { return waiting_codes_.load(std::memory_order_acquire) == 0; }
  size_t Keys() const;
  // Keys dropped since the last call.
  size_t TakeDropped() { return dropped_.exchange(0); }
  // Forgets every waiting key but one Esc (if any was typed): keys typed where
  // they cannot be seen are not acted on, but Esc still stops what is going on.
  void KeepOnlyEsc();

 private:
  struct Entry {
    uint8_t count;
    uint8_t codes[2];
  };

  mutable std::mutex mutex_;
  std::deque<Entry> keys_;
  bool front_half_read_ = false;  // the 0 of the front extended key went out
  std::atomic<size_t> waiting_codes_{0};
  std::atomic<size_t> dropped_{0};
};

}  // namespace kolvarn
