/*
 * Hands out blocks of contest serial numbers that several PCs share, by moving one counter per
 * sequence in a NATS key-value bucket. The main thread leaves floors and requests in maps under
 * mutex_ and collects grants and sightings the same way; the worker in Run copies them and talks
 * to the servers without the lock. After a connect, Greet must succeed before anything is granted:
 * it puts back this PC's holdings and lifts counters that fell behind. Numbers are given out once
 * the servers have accepted the counter's new value, and a failure in a round brings a new Greet.
 */
#include "platform/linux/nats_serial_counter.h"

#include <nats/nats.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>

namespace kolvarn::linux_platform {

namespace {

constexpr uint32_t kLargestSerial = 9999;
// Compare-and-set attempts before a turn gives up (another PC kept winning).
constexpr int kCasAttempts = 64;
// How often the worker looks at the counters when nothing is asked of it.
constexpr auto kObserveEvery = std::chrono::seconds(1);

// Dots separate the parts of a key, so a dot or slash inside a name becomes '_': "DL1ABC/P" gives
// "DL1ABC_P". An empty name gives "_", which keeps the part from vanishing.
std::string KeyToken(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out.empty() ? "_" : out;
}

// The whole text must be a number: "12x", "-1", "" and a value too big for 32 bits give nullopt.
// Get counts that as 0 but keeps the revision, so a compare-and-set can still replace the entry.
std::optional<uint32_t> ParseCount(const char* text) {
  if (text == nullptr) return std::nullopt;
  const std::string_view s(text);
  uint32_t n = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return n;
}

// One key's value as a number and its revision; revision 0 when the key has none.
struct Entry {
  bool ok = false;  // the servers answered
  uint32_t value = 0;
  uint64_t revision = 0;
};

}  // namespace

struct NatsSerialCounter::Link {
  natsConnection* connection = nullptr;
  jsCtx* js = nullptr;
  kvStore* kv = nullptr;
  // Set on a libnats thread and read by the worker, hence atomic; the handles above are the
  // worker's and need no lock.
  std::atomic<bool> reconnected{false};

  void DropStore() {
    if (kv != nullptr) kvStore_Destroy(kv);
    kv = nullptr;
  }
  ~Link() {
    DropStore();
    if (js != nullptr) jsCtx_Destroy(js);
    if (connection != nullptr) natsConnection_Destroy(connection);
  }

  Entry Get(const std::string& key) const {
    kvEntry* e = nullptr;
    const natsStatus s = kvStore_Get(&e, kv, key.c_str());
    Entry out;
    // A missing key is a good answer, not a failure: value 0 and revision 0, which makes
    // CompareAndSet create the key.
    if (s == NATS_NOT_FOUND) {
      out.ok = true;
      return out;
    }
    if (s != NATS_OK) return out;
    const std::optional<uint32_t> n = ParseCount(kvEntry_ValueString(e));
    out.ok = true;
    out.value = n.value_or(0);
    out.revision = kvEntry_Revision(e);
    kvEntry_Destroy(e);
    return out;
  }

  // Writes `value` if the key is still at `revision` (0: if it has none).
  bool CompareAndSet(const std::string& key, uint32_t value, uint64_t revision) const {
    // False can mean a lost race or a failed exchange. Callers read the key again, and Get then
    // tells which.
    const std::string text = std::to_string(value);
    uint64_t written = 0;
    const natsStatus s = revision == 0 ? kvStore_CreateString(&written, kv, key.c_str(), text.c_str())
                                       : kvStore_UpdateString(&written, kv, key.c_str(), text.c_str(), revision);
    return s == NATS_OK;
  }

  bool Put(const std::string& key, uint32_t value) const {
    uint64_t written = 0;
    return kvStore_PutString(&written, kv, key.c_str(), std::to_string(value).c_str()) == NATS_OK;
  }
};

namespace {

void OnReconnected(natsConnection* /*nc*/, void* closure) {
  static_cast<NatsSerialCounter::Link*>(closure)->reconnected = true;
}

}  // namespace

NatsSerialCounter::NatsSerialCounter(NatsSerialSettings settings)
    : settings_(std::move(settings)), link_(std::make_unique<Link>()) {
  worker_ = std::thread([this] { Run(); });
}

// stop_ is set under the lock so that the worker cannot miss it between testing and falling
// asleep. The join comes before link_ goes, because the worker may still be in an exchange.
NatsSerialCounter::~NatsSerialCounter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
  link_.reset();
}

void NatsSerialCounter::Open(const std::string& own_call, const std::string& year) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Written under the same lock as opened_, which the worker waits for; Key then reads scope_
    // without locking.
    scope_ = KeyToken(own_call) + '.' + KeyToken(year);
    opened_ = true;
  }
  wake_.notify_all();
}

void NatsSerialCounter::SetFloor(const std::string& sequence, uint32_t floor) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    uint32_t& f = floors_[sequence];
    // A floor never falls: 120 followed by 100 stays 120.
    f = std::max(f, floor);
  }
  wake_.notify_all();
}

void NatsSerialCounter::Request(const std::string& sequence, uint32_t count) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A newer count replaces the waiting one; the two are not added.
    requests_[sequence] = count;
  }
  wake_.notify_all();
}

std::vector<SerialGrant> NatsSerialCounter::TakeGrants() {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::vector<SerialGrant> out;
  out.swap(granted_);
  return out;
}

std::map<std::string, uint32_t> NatsSerialCounter::TakeSeen() {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::map<std::string, uint32_t> out;
  out.swap(seen_);
  return out;
}

// The worker saw the counter at `value`.
void NatsSerialCounter::See(const std::string& sequence, uint32_t value) {
  // observed_ is the worker's alone, seen_ is shared and needs the lock. Values that are no rise
  // stop here.
  uint32_t& observed = observed_[sequence];
  if (value <= observed) return;
  observed = value;
  const std::lock_guard<std::mutex> lock(mutex_);
  uint32_t& out = seen_[sequence];
  out = std::max(out, value);
}

bool NatsSerialCounter::Reachable() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return reachable_;
}

std::string NatsSerialCounter::Key(const std::string& sequence, const std::string& what) const {
  // Gives for example "DL1ABC.2001.ALL.next" for an empty sequence. The last part is used as it
  // stands, so callers clean a PC name with KeyToken first.
  return scope_ + '.' + (sequence.empty() ? std::string("ALL") : KeyToken(sequence)) + '.' + what;
}

bool NatsSerialCounter::Connect() {
  Link& l = *link_;
  if (l.connection == nullptr) {
    natsOptions* opts = nullptr;
    if (natsOptions_Create(&opts) != NATS_OK) return false;
    std::vector<const char*> urls;
    for (const std::string& s : settings_.servers) urls.push_back(s.c_str());
    natsOptions_SetServers(opts, urls.data(), static_cast<int>(urls.size()));
    natsOptions_SetName(opts, ("kolvarn serials " + settings_.pc).c_str());
    natsOptions_SetTimeout(opts, settings_.wait_ms);
    // No limit on reconnects: the library keeps this connection alive, and later calls go straight
    // on to the bucket.
    natsOptions_SetMaxReconnect(opts, -1);
    natsOptions_SetReconnectWait(opts, 500);
    natsOptions_SetReconnectedCB(opts, OnReconnected, &l);
    if (!settings_.ca.empty() && natsOptions_LoadCATrustedCertificates(opts, settings_.ca.c_str()) != NATS_OK) {
      natsOptions_Destroy(opts);
      return false;
    }
    if (!settings_.credentials.empty()) {
      std::ifstream file(settings_.credentials);
      std::string line;
      // The line splits at its first colon, so a password may contain more of them. Without a
      // colon the whole line is the token.
      if (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
          natsOptions_SetToken(opts, line.c_str());
        } else {
          natsOptions_SetUserInfo(opts, line.substr(0, colon).c_str(), line.substr(colon + 1).c_str());
        }
      }
    }
    const natsStatus s = natsConnection_Connect(&l.connection, opts);
    natsOptions_Destroy(opts);
    if (s != NATS_OK) {
      l.connection = nullptr;
      return false;
    }
    jsOptions jo;
    jsOptions_Init(&jo);
    jo.Wait = settings_.wait_ms;
    if (natsConnection_JetStream(&l.js, l.connection, &jo) != NATS_OK) return false;
  }
  if (l.kv != nullptr) return true;
  // An existing bucket is taken as it is; the settings below count only for the PC that creates
  // it.
  if (js_KeyValue(&l.kv, l.js, settings_.bucket.c_str()) == NATS_OK) return true;
  l.kv = nullptr;
  kvConfig cfg;
  kvConfig_Init(&cfg);
  cfg.Bucket = settings_.bucket.c_str();
  cfg.History = 1;
  cfg.StorageType = js_FileStorage;
  cfg.Replicas = std::clamp(settings_.replicas, 1, 3);
  if (js_CreateKeyValue(&l.kv, l.js, &cfg) == NATS_OK) return true;
  l.kv = nullptr;
  // Another PC may have made it meanwhile.
  if (js_KeyValue(&l.kv, l.js, settings_.bucket.c_str()) == NATS_OK) return true;
  l.kv = nullptr;
  return false;
}

// A counter below `to` lost writes: it goes kSerialLossMargin beyond.
bool NatsSerialCounter::Raise(const std::string& sequence, uint32_t to, bool& lost) {
  const std::string key = Key(sequence, "next");
  for (int attempt = 0; attempt < kCasAttempts; ++attempt) {
    const Entry e = link_->Get(key);
    if (!e.ok) return false;
    if (!lost && e.value >= to) return true;
    // Stays true over the retries, so once the counter was found low the margin applies even if
    // another PC has meanwhile lifted it to `to`. With `to` at 120 the target is 120 +
    // kSerialLossMargin; a counter another PC has already brought there is left alone, so margins
    // do not pile up.
    lost = true;
    const uint32_t target = std::min(to + kSerialLossMargin, kLargestSerial);
    if (e.value >= target) return true;
    if (link_->CompareAndSet(key, target, e.revision)) {
      See(sequence, target);
      return true;
    }
  }
  return false;
}

uint32_t NatsSerialCounter::HighestHeld(const std::string& sequence, bool& ok) {
  ok = false;
  kvKeysList list{};
  kvWatchOptions wo;
  kvWatchOptions_Init(&wo);
  wo.Timeout = settings_.wait_ms;
  const natsStatus listed = kvStore_Keys(&list, link_->kv, &wo);
  if (listed == NATS_NOT_FOUND) ok = true;  // an empty bucket
  if (listed != NATS_OK) return 0;
  const std::string prefix = Key(sequence, "held.");
  uint32_t top = 0;
  bool all = true;
  for (int i = 0; i < list.Count; ++i) {
    const std::string key = list.Keys[i];
    if (!key.starts_with(prefix)) continue;
    const Entry e = link_->Get(key);
    // One unread holding might be the highest, so a single failure makes the whole result
    // unusable.
    all = all && e.ok;
    top = std::max(top, e.value);
  }
  kvKeysList_Destroy(&list);
  ok = all;
  return top;
}

// On every connect: this PC's holdings are put back, and each counter is
// raised to the highest holding any PC has put, to what this PC saw it hold
// before, and beyond the margin when it was found below either.
bool NatsSerialCounter::Greet() {
  std::map<std::string, uint32_t> floors;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    floors = floors_;
  }
  // Sequences this PC has merely seen, without a floor, are checked too; try_emplace leaves
  // existing floors alone.
  for (const auto& [sequence, seen] : observed_) floors.try_emplace(sequence, 0);
  for (const auto& [sequence, floor] : floors) {
    if (floor > 0 && !link_->Put(Key(sequence, "held." + KeyToken(settings_.pc)), floor)) return false;
    put_[sequence] = floor;
    bool ok = false;
    const uint32_t others = HighestHeld(sequence, ok);
    if (!ok) return false;
    bool lost = false;
    // With floor 40, 52 seen earlier and 47 held elsewhere, the counter must stand at 52 or more.
    if (!Raise(sequence, std::max({floor, observed_[sequence], others}), lost)) return false;
  }
  return true;
}

bool NatsSerialCounter::Grant(const std::string& sequence, uint32_t count) {
  bool ok = false;
  uint32_t floor = HighestHeld(sequence, ok);
  if (!ok) return false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The [] also enters an unknown sequence with floor 0, so later rounds of Run observe it.
    floor = std::max(floor, floors_[sequence]);
  }
  floor = std::max(floor, observed_[sequence]);
  const std::string key = Key(sequence, "next");
  for (int attempt = 0; attempt < kCasAttempts; ++attempt) {
    const Entry e = link_->Get(key);
    if (!e.ok) return false;
    // Below what is known taken, the counter lost writes since the connect
    // (or the floor came after it): a PC no one here heard from may hold
    // numbers above the floor.
    const uint32_t base = e.value >= floor ? e.value : std::min(floor + kSerialLossMargin, kLargestSerial);
    // A counter at 120 and a count of 5 give 121 to 125, and 125 is written back. At 9998 the
    // block shrinks to 9999 alone.
    const uint32_t first = base + 1;
    if (first > kLargestSerial) {
      // The sequence is used up: nothing to grant, ever. The request goes,
      // or the worker would wake for it again at once, round after round.
      const std::lock_guard<std::mutex> lock(mutex_);
      requests_.erase(sequence);
      return true;
    }
    const uint32_t last = std::min(first + count - 1, kLargestSerial);
    // Fails when another PC moved the counter since the read, so no block goes out twice. If just
    // the answer was lost, the next read finds the counter moved and takes the block after it,
    // leaving a gap.
    if (link_->CompareAndSet(key, last, e.revision)) {
      See(sequence, last);
      const std::lock_guard<std::mutex> lock(mutex_);
      // The grant appears and the request goes under one lock, so the request is not served a
      // second time.
      granted_.push_back({sequence, first, last});
      requests_.erase(sequence);
      return true;
    }
  }
  return false;
}

bool NatsSerialCounter::Observe(const std::string& sequence) {
  const Entry e = link_->Get(Key(sequence, "next"));
  if (!e.ok) return false;
  See(sequence, e.value);
  return true;
}

void NatsSerialCounter::Run() {
  bool greeted = false;
  for (;;) {
    std::map<std::string, uint32_t> floors;
    std::map<std::string, uint32_t> requests;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Apart from stopping and greeting, a request or a floor higher than the one put ends the
      // wait early; otherwise the timeout starts a round that just observes.
      wake_.wait_for(lock, kObserveEvery, [this, greeted] {
        if (stop_) return true;
        if (!opened_ || !greeted) return opened_;
        if (!requests_.empty()) return true;
        return std::any_of(floors_.begin(), floors_.end(),
                           [this](const auto& f) { return put_[f.first] < f.second; });
      });
      if (stop_) return;
      if (!opened_) continue;
      // Copies, so that the main thread can take the lock during slow exchanges.
      floors = floors_;
      requests = requests_;
    }
    // Read and cleared in one step, so a reconnect that comes later is left for the next round.
    if (link_->reconnected.exchange(false)) {
      greeted = false;
      link_->DropStore();  // the bucket may be gone with the server's store
    }
    bool ok = Connect() && (greeted || Greet());
    greeted = ok;
    // Holdings go out before the grants. Greet may have put them already, and then put_ skips
    // them.
    for (const auto& [sequence, floor] : floors) {
      if (!ok || put_[sequence] >= floor) continue;
      ok = link_->Put(Key(sequence, "held." + KeyToken(settings_.pc)), floor);
      if (ok) put_[sequence] = floor;
    }
    // A request that fails stays in requests_ and is tried again after the next Greet.
    for (const auto& [sequence, count] : requests) {
      if (ok) ok = Grant(sequence, count);
    }
    // Reads the counters after the grants, which is how numbers taken by other PCs reach TakeSeen.
    for (const auto& [sequence, floor] : floors) {
      if (ok) ok = Observe(sequence);
    }
    // The connection is kept; the bucket is looked up anew and greeted before the next grant.
    if (!ok) {
      greeted = false;
      link_->DropStore();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    reachable_ = ok;
  }
}

}  // namespace kolvarn::linux_platform
