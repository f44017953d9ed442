// The station's serial-number counter, for the rules that share a sequence
// between PCs. A PC takes numbers in small blocks ahead of need; the counter
// lives with the station's message engine and is moved only by
// compare-and-set, so two PCs are never given the same block. A realisation
// does every exchange on its own thread: nothing here waits for the network.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kolvarn {

// Which numbers a QSO is sent: one sequence per PC (the logger alone), one per
// band for the whole station, or one for the whole station.
enum class SerialRule : uint8_t { kPc, kBand, kStation };

// A counter found below what a PC holds or saw it hold has lost writes (a
// server restarted without them, or with an empty store). Other PCs may hold
// numbers above that floor which that server no longer shows, so the counter
// is raised this much beyond it: a gap, where trusting it could repeat.
inline constexpr uint32_t kSerialLossMargin = 100;

// A block of numbers now this PC's alone: first..last of a sequence.
struct SerialGrant {
  std::string sequence;  // "" for the station's one sequence, else the band's name
  uint32_t first = 0;
  uint32_t last = 0;
  bool operator==(const SerialGrant&) const = default;
};

class SerialCounter {
 public:
  virtual ~SerialCounter() = default;
  // The contest whose numbers these are: the station's call and the
  // contest's year (another contest's counter is another counter). Nothing
  // is asked of the servers before.
  virtual void Open(const std::string& own_call, const std::string& year) = 0;
  // The highest number of the sequence that this PC knows taken: what its
  // journal shows it reserved or holds, what any PC's journal shows, and the
  // highest the counter was seen at (TakeSeen), kept by the caller across
  // restarts. The realisation keeps it with the servers as this PC's
  // holding, and raises the counter (never lowers it) to the highest holding
  // of every PC on every connect and before every grant: a server that lost
  // its last writes, or came back empty, hands out nothing that a PC holds
  // once that PC has been back. A counter found below this floor, or below
  // what this PC saw it hold before, whether at a connect or at a grant, is
  // raised kSerialLossMargin beyond that. May come before Open. Only ever
  // raised; never waits.
  virtual void SetFloor(const std::string& sequence, uint32_t floor) = 0;
  // Asks for one block of `count` numbers; it comes through TakeGrants once a
  // server has granted it. A second request for a sequence while one is open
  // is the same request. Never waits.
  virtual void Request(const std::string& sequence, uint32_t count) = 0;
  virtual std::vector<SerialGrant> TakeGrants() = 0;
  // The highest value each sequence's counter has been seen at (this PC's
  // grants, the other PCs' blocks as it watched the counter, a raise after a
  // loss), for the sequences where it rose since the last take. Kept by the
  // caller, it comes back through SetFloor after a restart: what this PC saw
  // the station draw is not forgotten with its memory. Never waits.
  virtual std::map<std::string, uint32_t> TakeSeen() = 0;
  // A server answered the last exchange.
  virtual bool Reachable() = 0;
};

}  // namespace kolvarn
