/*
 * Keys enter whole through Push and leave one code at a time through Pop, so front_half_read_
 * records that an extended key has given out its 0 but not its scan code. The mutex guards that
 * flag and the deque. waiting_codes_ counts codes, not keys, and lets Empty() look without
 * locking.
 */
#include "platform/key_queue.h"

#include "platform/keys.h"

namespace kolvarn {
namespace {

bool IsEsc(uint8_t count, const uint8_t* codes) { return count == 1 && codes[0] == key::kEsc; }

}  // namespace

bool KeyQueue::Push(const DecodedKey& key) {
  // A swallowed key returns true, since nothing was dropped.
  if (key.count == 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  const bool esc = IsEsc(key.count, key.codes.data());
  // With 128 keys waiting, an Esc still enters as the 129th; a second one is dropped.
  if (keys_.size() >= kCapacity && !(esc && keys_.size() == kCapacity)) {
    dropped_.fetch_add(1);
    return false;
  }
  keys_.push_back(Entry{key.count, {key.codes[0], key.codes[1]}});
  waiting_codes_.fetch_add(key.count, std::memory_order_release);
  return true;
}

bool KeyQueue::Pop(uint8_t& code) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (keys_.empty()) return false;
  const Entry& front = keys_.front();
  if (front.count == 2 && !front_half_read_) {
    code = front.codes[0];
    front_half_read_ = true;
  } else {
    // Index 0 for a plain key, 1 for an extended key's scan code.
    code = front.codes[front.count - 1];
    front_half_read_ = false;
    keys_.pop_front();
  }
  waiting_codes_.fetch_sub(1, std::memory_order_release);
  return true;
}

size_t KeyQueue::Keys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_.size();
}

void KeyQueue::KeepOnlyEsc() {
  std::lock_guard<std::mutex> lock(mutex_);
  bool any_esc = false;
  for (size_t i = front_half_read_ ? 1 : 0; i < keys_.size(); ++i) {
    any_esc = any_esc || IsEsc(keys_[i].count, keys_[i].codes);
  }
  // A half-read extended key keeps its scan code, or the next read would take
  // the Esc for it.
  const bool keep_front = front_half_read_;
  Entry front{};
  if (keep_front) front = keys_.front();
  keys_.clear();
  if (keep_front) keys_.push_back(front);
  if (any_esc) keys_.push_back(Entry{1, {key::kEsc, 0}});
  // A half-read key owes one code, so with an Esc the count is 2.
  size_t codes = any_esc ? 1 : 0;
  if (keep_front) codes += 1;
  waiting_codes_.store(codes, std::memory_order_release);
}

}  // namespace kolvarn
