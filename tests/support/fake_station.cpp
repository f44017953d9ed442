/*
 * Keeps one stream of texts that every link reads through a cursor of its own. Nothing runs in the
 * background: a link notices the server's changes only in Follow, which most of its calls run
 * first to settle the connection and then flush the queued publishes. The server holds plain
 * pointers to its links, and a link's destructor takes itself off that list, so the server must
 * outlive its links.
 */
#include "fake_station.h"

#include <algorithm>

namespace kolvarn::testing {

void FakeStationServer::Plant(const std::string& station, const std::string& id, const std::string& text) {
  // A repeated id is dropped without any news, so publishing the same text twice leaves one entry.
  if (!ids_.insert(id).second) return;
  stream_.push_back({station, id, text});
  NotifyAll();
}

void FakeStationServer::Down() {
  up_ = false;
  // The step lets a link see the break even when Down and Up both happen between two of its Follow
  // calls.
  ++epoch_;
  NotifyAll();
}

void FakeStationServer::Up() {
  up_ = true;
  NotifyAll();
}

void FakeStationServer::LoseStore() {
  stream_.clear();
  ids_.clear();
  ++epoch_;
  NotifyAll();
}

void FakeStationServer::NotifyAll() {
  for (FakeStationLink* link : links_) link->Notify();
}

size_t FakeStationServer::StreamCount(const std::string& station) const {
  return static_cast<size_t>(
      std::count_if(stream_.begin(), stream_.end(), [&](const Stored& s) { return s.station == station; }));
}

FakeStationLink::FakeStationLink(FakeStationServer& server, std::string name)
    : server_(server), name_(std::move(name)) {
  server_.links_.push_back(this);
}

FakeStationLink::~FakeStationLink() { std::erase(server_.links_, this); }

void FakeStationLink::Follow() {
  if (!refused_.empty()) {
    connected_ = false;
    return;
  }
  if (!server_.up_) {
    // Steps only on the change to unconnected, so asking again while the server is down leaves the
    // serial alone.
    if (connected_) ++serial_;
    connected_ = false;
    return;
  }
  if (!connected_ || epoch_seen_ != server_.epoch_) {
    connected_ = true;
    epoch_seen_ = server_.epoch_;
    ++connects_;
    ++serial_;
    own_last_at_connect_.clear();
    for (const FakeStationServer::Stored& s : server_.stream_) {
      if (s.station == name_) own_last_at_connect_ = s.id;
    }
    // Taken before the queue is flushed below, so this PC's waiting publishes count neither here
    // nor in own_last_at_connect_.
    caught_up_at_ = server_.stream_.size();
    cursor_ = std::min(cursor_, server_.stream_.size());
    if (server_.stream_.empty()) cursor_ = 0;
  }
  while (!queue_.empty()) {
    server_.Plant(name_, queue_.front().first, queue_.front().second);
    queue_.pop_front();
  }
}

StationLinkState FakeStationLink::State() {
  Follow();
  StationLinkState s;
  if (!refused_.empty()) {
    s.kind = StationLinkState::Kind::kRefused;
    s.detail = refused_;
  } else if (!connected_) {
    s.kind = connects_ == 0 ? StationLinkState::Kind::kConnecting : StationLinkState::Kind::kDown;
    s.detail = "connection refused";
  } else {
    s.kind = StationLinkState::Kind::kOnline;
  }
  s.connects = connects_;
  s.own_known = connected_;
  s.own_last_id = own_last_at_connect_;
  // Compared with the stream length at the connect, so entries added later do not undo it.
  s.caught_up = connected_ && !held_ && cursor_ >= caught_up_at_;
  return s;
}

uint32_t FakeStationLink::Serial() {
  Follow();
  return serial_;
}

bool FakeStationLink::Publish(const std::string& id, const std::string& text) {
  if (queue_.size() >= queue_limit_) return false;
  // The text queues behind older ones to keep their order; with the server down it stays there and
  // the answer is still true.
  queue_.emplace_back(id, text);
  Follow();
  return true;
}

std::vector<StationDelivery> FakeStationLink::TakeDelivered(size_t most) {
  Follow();
  std::vector<StationDelivery> out;
  if (!connected_ || held_) return out;
  while (cursor_ < server_.stream_.size() && out.size() < most) {
    const FakeStationServer::Stored& s = server_.stream_[cursor_++];
    out.push_back({s.station, s.text});
  }
  // More is left than was asked for, so the PC is told to come again: with 5 waiting and most 2,
  // it takes three calls.
  if (cursor_ < server_.stream_.size()) Notify();
  return out;
}

void FakeStationLink::Announce(const std::string& topic, const std::string& text) {
  Follow();
  if (!connected_) return;
  for (FakeStationLink* other : server_.links_) {
    if (!other->connected_) continue;
    other->announcements_.push_back({name_, topic, text});
    if (other != this) other->Notify();
  }
}

// Does not call Follow, so announcements already received can be taken while the server is down.
std::vector<StationAnnouncement> FakeStationLink::TakeAnnouncements(size_t most) {
  std::vector<StationAnnouncement> out;
  const size_t n = std::min(most, announcements_.size());
  out.assign(announcements_.begin(), announcements_.begin() + static_cast<std::ptrdiff_t>(n));
  announcements_.erase(announcements_.begin(), announcements_.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
}

}  // namespace kolvarn::testing
