// The network as the shared log needs it: the link to the station's message
// engine. A realisation does every network exchange elsewhere (its own
// threads); nothing here waits for the network. What arrives is queued, and
// the main thread is told by News::kStation (platform/input.h) whenever
// something is queued for it or the state changed, and again after a take
// that left something queued.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kolvarn {

struct StationLinkState {
  enum class Kind : uint8_t {
    kConnecting,  // no server answered yet, or the link is being set up
    kOnline,      // connected, our events are being published and every PC's delivered
    kDown,        // the servers cannot be reached; it keeps trying
    kRefused,     // the servers or this station refused us; detail says why; it stops trying
  };
  Kind kind = Kind::kConnecting;
  std::string detail;  // the reason for kDown or kRefused, as the operator should read it
  // Steps with every connect (a fresh one after a loss counts too).
  uint32_t connects = 0;
  // After the latest connect: whether the stream was asked what it holds of
  // this PC's own events, and the id of the last of them (empty when it holds
  // none). The shared log publishes what comes after it again.
  bool own_known = false;
  std::string own_last_id;
  // Every event the stream held at the latest connect has been delivered.
  bool caught_up = false;
};

// One event as the stream delivered it: the name the publishing PC's subject
// carries, and the event's text, not yet checked.
struct StationDelivery {
  std::string station;
  std::string text;
};

// A plain message (not kept by the engine): who sent it, the topic it was sent
// on (the subject's suffix) and its text, not yet checked.
struct StationAnnouncement {
  std::string station;
  std::string topic;
  std::string text;
};

class StationLink {
 public:
  virtual ~StationLink() = default;
  // This PC's name in the station.
  virtual std::string Name() = 0;
  virtual StationLinkState State() = 0;
  // Steps whenever State changes or something was queued for the main thread:
  // a look for news cheap enough for every turn of the key wait.
  virtual uint32_t Serial() = 0;
  // Queues one of our events for publishing under its id (the engine drops a
  // repeat of an id it holds), to go out in the order given. Never waits;
  // false when the queue is full (the caller offers it again later).
  virtual bool Publish(const std::string& id, const std::string& text) = 0;
  // Hands over up to `most` delivered events of every PC, ours included, in
  // the stream's order.
  virtual std::vector<StationDelivery> TakeDelivered(size_t most) = 0;
  // A plain message on a topic (letters, digits, '-' and '_'), to every PC
  // online now; lost when none is.
  virtual void Announce(const std::string& topic, const std::string& text) = 0;
  virtual std::vector<StationAnnouncement> TakeAnnouncements(size_t most) = 0;
};

}  // namespace kolvarn
