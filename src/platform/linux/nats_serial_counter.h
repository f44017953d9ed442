// The station's serial counter in a JetStream key-value bucket, moved only by
// compare-and-set (an update that names the revision it read). One worker
// thread does every exchange; the main thread only hands it requests and
// takes its grants under a lock, so a server that is gone or stalled never
// holds up a key.
//
// Keys, per station call and contest year ("DL1ABC.2001"), per sequence
// ("ALL" or the band's number):
//   CALL.YEAR.SEQ.next          the highest number handed out
//   CALL.YEAR.SEQ.held.PCNAME   the highest number that PC holds
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial_counter.h"

namespace kolvarn::linux_platform {

struct NatsSerialSettings {
  std::vector<std::string> servers;  // nats:// or tls:// URLs
  std::string credentials;          // a file: "user:password" or a token on its first line
  std::string ca;                   // the CAs tls:// servers are trusted by (a PEM file), or none
  std::string pc;                   // this PC's name in the station
  std::string bucket = "kolvarn_serials";
  int replicas = 1;                 // the bucket's copies when it is made: the cluster's size, up to 3
  int64_t wait_ms = 2000;           // how long one exchange may take before the servers count as gone
};

class NatsSerialCounter : public SerialCounter {
 public:
  explicit NatsSerialCounter(NatsSerialSettings settings);
  ~NatsSerialCounter() override;
  NatsSerialCounter(const NatsSerialCounter&) = delete;
  NatsSerialCounter& operator=(const NatsSerialCounter&) = delete;

  void Open(const std::string& own_call, const std::string& year) override;
  void SetFloor(const std::string& sequence, uint32_t floor) override;
  void Request(const std::string& sequence, uint32_t count) override;
  std::vector<SerialGrant> TakeGrants() override;
  std::map<std::string, uint32_t> TakeSeen() override;
  bool Reachable() override;

  struct Link;  // the libnats handles, the worker's alone

 private:
  void Run();
  bool Connect();
  bool Greet();
  bool Raise(const std::string& sequence, uint32_t to, bool& lost);
  bool Grant(const std::string& sequence, uint32_t count);
  bool Observe(const std::string& sequence);
  uint32_t HighestHeld(const std::string& sequence, bool& ok);
  void See(const std::string& sequence, uint32_t value);
  std::string Key(const std::string& sequence, const std::string& what) const;

  const NatsSerialSettings settings_;
  std::unique_ptr<Link> link_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool opened_ = false;
  std::string scope_;  // CALL.YEAR
  bool reachable_ = false;
  std::map<std::string, uint32_t> floors_;
  std::map<std::string, uint32_t> requests_;
  std::vector<SerialGrant> granted_;
  std::map<std::string, uint32_t> seen_;  // risen since the last TakeSeen
  // The worker's own: the highest counter seen, and the floors it has put
  // with the servers since the last connect.
  std::map<std::string, uint32_t> observed_;
  std::map<std::string, uint32_t> put_;
  std::thread worker_;
};

}  // namespace kolvarn::linux_platform
