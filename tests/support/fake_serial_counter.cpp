/*
 * Hands out blocks of serial numbers from counters in a store that several PCs' links share.
 * Request only notes what is wanted; Work does the exchange in the order connect, observe, grant,
 * and runs when the test calls it or at once with grant_at_once. Grants and seen counters then
 * wait here until TakeGrants and TakeSeen collect them.
 */
#include "fake_serial_counter.h"

#include <algorithm>

namespace kolvarn::testing {

void FakeSerialCounter::SetFloor(const std::string& sequence, uint32_t floor) {
  uint32_t& f = floors_[sequence];
  f = std::max(f, floor);
  if (Reachable()) {
    uint32_t& mine = server_.store.held[sequence][pc_];
    mine = std::max(mine, f);
  }
}

void FakeSerialCounter::Request(const std::string& sequence, uint32_t count) {
  // A second request for the same sequence before Work replaces the first count; the two are not
  // added.
  requests_[sequence] = count;
  if (grant_at_once) Work();
}

std::vector<SerialGrant> FakeSerialCounter::TakeGrants() {
  std::vector<SerialGrant> out;
  out.swap(granted_);
  return out;
}

std::map<std::string, uint32_t> FakeSerialCounter::TakeSeen() {
  std::map<std::string, uint32_t> out;
  for (const auto& [sequence, value] : observed_) {
    uint32_t& reported = reported_[sequence];
    // Only a rise is reported: after a 5 was given, another 5 yields no entry.
    if (value > reported) out[sequence] = reported = value;
  }
  return out;
}

// Lifts the counter to the highest of itself, each PC's holding and what this link observed, and
// never lowers it: counter 3, holdings 7 and 5, observed 6 gives 7.
uint32_t FakeSerialCounter::Raise(const std::string& sequence) {
  FakeSerialServer::Store& s = server_.store;
  uint32_t& mine = s.held[sequence][pc_];
  mine = std::max(mine, floors_[sequence]);
  uint32_t top = 0;
  for (const auto& [pc, held] : s.held[sequence]) top = std::max(top, held);
  uint32_t& counter = s.counter[sequence];
  counter = std::max({counter, top, observed_[sequence]});
  return counter;
}

void FakeSerialCounter::Work() {
  if (!reachable) {
    connected_ = false;
    return;
  }
  if (!connected_) {
    connected_ = true;
    std::map<std::string, uint32_t> known = observed_;
    for (const auto& [sequence, floor] : floors_) known[sequence] = std::max(known[sequence], floor);
    for (const auto& [sequence, expected] : known) {
      const auto found = server_.store.counter.find(sequence);
      // Decided before Raise, which lifts the counter and would hide the loss.
      const bool lost = expected > 0 && (found == server_.store.counter.end() || found->second < expected);
      const uint32_t raised = Raise(sequence);
      if (lost) server_.store.counter[sequence] = std::max(raised, expected + kSerialLossMargin);
    }
  }
  for (const auto& [sequence, counter] : server_.store.counter) {
    observed_[sequence] = std::max(observed_[sequence], counter);
  }
  for (const auto& [sequence, count] : requests_) {
    const uint32_t found = server_.store.counter[sequence];
    const uint32_t known = Raise(sequence);
    // Found below what is known taken: it lost writes since the connect.
    const uint32_t from = (found < known ? known + kSerialLossMargin : known) + 1;
    server_.store.counter[sequence] = from + count - 1;
    granted_.push_back({sequence, from, from + count - 1});
    observed_[sequence] = from + count - 1;
  }
  requests_.clear();
}

}  // namespace kolvarn::testing
