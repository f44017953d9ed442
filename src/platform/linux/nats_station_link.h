// The station's link over NATS JetStream (libnats). Every exchange with the
// servers runs on a worker thread of its own; the main thread only moves
// texts in and out of bounded queues under a mutex, and is woken through the
// news callback whenever something waits for it.
//
// On the engine: one stream, KOLVARN, holds the subjects kolvarn.ev.NAME,
// one per PC; a PC publishes its events on its own subject with the event id
// as Nats-Msg-Id (the stream drops a repeat within its duplicate window),
// and reads every subject of the stream with an ordered consumer. Plain
// messages go on kolvarn.say.NAME.TOPIC, and kolvarn.who.NAME answers for a
// name that is online.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/platform_settings.h"
#include "platform/station_credentials.h"
#include "platform/station_link.h"

namespace kolvarn::linux_platform {

inline constexpr const char* kStationStream = "KOLVARN";

class NatsStationLink final : public StationLink {
 public:
  // Starts the worker, which connects in the background and keeps trying.
  // nullptr and why when the settings cannot be used (no name, a bad
  // credentials file). `news` is called from the worker whenever the main
  // thread has something to take.
  static std::unique_ptr<NatsStationLink> Start(const StationSettings& settings, std::function<void()> news,
                                                std::string& error);
  ~NatsStationLink() override;
  NatsStationLink(const NatsStationLink&) = delete;
  NatsStationLink& operator=(const NatsStationLink&) = delete;

  std::string Name() override { return name_; }
  StationLinkState State() override;
  uint32_t Serial() override;
  bool Publish(const std::string& id, const std::string& text) override;
  std::vector<StationDelivery> TakeDelivered(size_t most) override;
  void Announce(const std::string& topic, const std::string& text) override;
  std::vector<StationAnnouncement> TakeAnnouncements(size_t most) override;

  // Bounds of the queues to and from the main thread.
  static constexpr size_t kPublishQueue = 50000;
  static constexpr size_t kDeliveredQueue = 2048;
  static constexpr size_t kAnnouncementQueue = 256;
  // The longest message text taken from the network; a longer one is handed
  // on cut, for the checks to refuse.
  static constexpr size_t kMaxText = 2048;

 private:
  NatsStationLink(const StationSettings& settings, StationCredentials credentials, std::function<void()> news);
  struct Session;
  void Run();
  // One connection, until it is lost or stopped (nullopt), or refused (why).
  std::optional<std::string> Serve(uint64_t& taken_seq);
  std::string ServerList() const;
  void SetState(StationLinkState::Kind kind, const std::string& detail);
  void Tell();

  const std::vector<std::string> servers_;
  const std::string name_;
  const StationCredentials credentials_;
  const std::string ca_;  // STATION_CA, loaded at each connect
  const std::function<void()> news_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  StationLinkState state_;
  uint32_t serial_ = 0;
  std::deque<std::pair<std::string, std::string>> to_publish_;
  std::deque<std::pair<std::string, std::string>> to_announce_;
  std::deque<StationDelivery> delivered_;
  std::deque<StationAnnouncement> announcements_;
  std::atomic<uint32_t> asked_{0};  // the questions for our name answered
  std::thread worker_;
};

}  // namespace kolvarn::linux_platform
