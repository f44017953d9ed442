// The station's counter servers in memory, and one PC's link to them. A PC's
// link does its exchanges only when the test lets its worker run (Work), so
// the order of two PCs' compare-and-sets is the test's to choose; a link cut
// off (reachable false) keeps its requests until it is back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/serial_counter.h"

namespace kolvarn::testing {

struct FakeSerialServer {
  // What the key-value store holds: each sequence's counter (the highest
  // number handed out) and each PC's holding.
  struct Store {
    std::map<std::string, uint32_t> counter;
    std::map<std::string, std::map<std::string, uint32_t>> held;
    bool operator==(const Store&) const = default;
  };
  Store store;
  Store synced;  // what had reached the disk when Sync was last called

  void Sync() { synced = store; }
  // A restart that lost what was written since the last Sync.
  void LoseUnsyncedWrites() { store = synced; }
  // A restart with an empty store.
  void Empty() { store = synced = {}; }
};

class FakeSerialCounter : public SerialCounter {
 public:
  FakeSerialCounter(FakeSerialServer& server, std::string pc) : server_(server), pc_(std::move(pc)) {}

  void Open(const std::string& /*own_call*/, const std::string& /*year*/) override {}
  void SetFloor(const std::string& sequence, uint32_t floor) override;
  void Request(const std::string& sequence, uint32_t count) override;
  std::vector<SerialGrant> TakeGrants() override;
  std::map<std::string, uint32_t> TakeSeen() override;
  bool Reachable() override { return reachable && connected_; }

  // One turn of the worker: a (re)connect puts this PC's holdings back and
  // raises the counters (beyond the margin when one is below this PC's floor
  // or what this link saw before); then the open requests are granted (a
  // counter found below what is known taken goes beyond the margin first),
  // and the counters seen.
  void Work();
  // The worker's connection is lost (a server restart): the next Work connects again.
  void Reconnect() { connected_ = false; }

  bool reachable = true;
  // Every request is granted the moment it is made (a worker that is always quick).
  bool grant_at_once = false;

 private:
  uint32_t Raise(const std::string& sequence);

  FakeSerialServer& server_;
  std::string pc_;
  bool connected_ = false;
  std::map<std::string, uint32_t> floors_;
  // The highest counter this link has seen the servers hold.
  std::map<std::string, uint32_t> observed_;
  std::map<std::string, uint32_t> reported_;  // what TakeSeen last gave
  std::map<std::string, uint32_t> requests_;
  std::vector<SerialGrant> granted_;
};

}  // namespace kolvarn::testing
