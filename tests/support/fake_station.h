// An in-memory message engine for the shared log's tests: one stream that
// several fake PCs' links share, as a JetStream server would hold it. A test
// can take the server down, lose its store, hold deliveries back, refuse a
// PC, or plant any text in the stream.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/station_link.h"

namespace kolvarn::testing {

class FakeStationLink;

class FakeStationServer {
 public:
  struct Stored {
    std::string station;  // the subject's PC name
    std::string id;
    std::string text;
  };
  const std::vector<Stored>& Stream() const { return stream_; }
  // Puts a text in the stream as if PC `station` had published it.
  void Plant(const std::string& station, const std::string& id, const std::string& text);
  // Every link loses its connection; back up, each connects again.
  void Down();
  void Up();
  // Tells every link's PC that something happened (its news).
  void NotifyAll();
  // Restarts with an empty store (links connect again).
  void LoseStore();
  bool IsUp() const { return up_; }
  size_t StreamCount(const std::string& station) const;

 private:
  friend class FakeStationLink;
  std::vector<FakeStationLink*> links_;
  std::vector<Stored> stream_;
  std::set<std::string> ids_;
  bool up_ = true;
  uint32_t epoch_ = 0;  // steps at every restart and loss
};

class FakeStationLink final : public StationLink {
 public:
  FakeStationLink(FakeStationServer& server, std::string name);

  std::string Name() override { return name_; }
  StationLinkState State() override;
  uint32_t Serial() override;
  bool Publish(const std::string& id, const std::string& text) override;
  std::vector<StationDelivery> TakeDelivered(size_t most) override;
  void Announce(const std::string& topic, const std::string& text) override;
  std::vector<StationAnnouncement> TakeAnnouncements(size_t most) override;

  // Called whenever there is news for the main thread (the platform's
  // News::kStation): events queued, the state changed.
  void OnNews(std::function<void()> notify) { notify_ = std::move(notify); }
  void Notify() {
    if (notify_) notify_();
  }
  // Deliveries wait until released (a slow link).
  void Hold(bool on) {
    held_ = on;
    Notify();
  }
  // The servers refuse this PC with this reason.
  void Refuse(std::string why) {
    refused_ = std::move(why);
    ++serial_;
    Notify();
  }
  // Publishes waiting in the queue (the server was down).
  size_t Queued() const { return queue_.size(); }
  void SetQueueLimit(size_t n) { queue_limit_ = n; }
  std::vector<StationAnnouncement>& Announcements() { return announcements_; }
  ~FakeStationLink() override;
  FakeStationLink(const FakeStationLink&) = delete;
  FakeStationLink& operator=(const FakeStationLink&) = delete;

 private:
  // Follows the server: connects when it is up, flushes the queue.
  void Follow();
  std::function<void()> notify_;

  FakeStationServer& server_;
  std::string name_;
  bool held_ = false;
  std::string refused_;
  bool connected_ = false;
  uint32_t epoch_seen_ = UINT32_MAX;
  uint32_t connects_ = 0;
  std::string own_last_at_connect_;
  size_t caught_up_at_ = 0;  // stream length at the connect
  size_t cursor_ = 0;        // next stream entry to deliver
  std::deque<std::pair<std::string, std::string>> queue_;
  size_t queue_limit_ = 100000;
  uint32_t serial_ = 0;
  std::vector<StationAnnouncement> announcements_;
};

}  // namespace kolvarn::testing
