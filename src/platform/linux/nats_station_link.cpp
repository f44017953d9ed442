#include "platform/linux/nats_station_link.h"

#include <nats/nats.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "platform/files.h"

namespace kolvarn::linux_platform {
namespace {

constexpr int64_t kConnectTimeoutMs = 2000;
constexpr int64_t kPublishWaitMs = 2000;
constexpr int64_t kRequestWaitMs = 700;
// A server that stops answering is given up after about three pings.
constexpr int64_t kPingIntervalMs = 1500;
constexpr int kMaxPingsOut = 2;
constexpr auto kRetryWait = std::chrono::milliseconds(1000);
constexpr int64_t kIdleWaitMs = 2;
// How often an online PC asks whether another is online under its name, and
// how soon after another PC asked for it (its answer then had come late).
constexpr auto kNameCheckEvery = std::chrono::seconds(10);
constexpr auto kNameCheckAfterAsked = std::chrono::milliseconds(2000);
// Repeats within this window are dropped by the stream itself; later ones
// by the PCs, which apply an event id once.
constexpr int64_t kDuplicateWindowNs = int64_t{2} * 60 * 1000 * 1000 * 1000;

// Whether a subscription holds a message now: the rare subjects are looked
// at without a wait, so that the loop waits only on the stream.
bool Waiting(natsSubscription* sub) {
  int msgs = 0;
  int bytes = 0;
  return natsSubscription_GetPending(sub, &msgs, &bytes) == NATS_OK && msgs > 0;
}

std::string StatusText(natsStatus s) {
  std::string text = natsStatus_GetText(s);
  const char* last = nats_GetLastError(nullptr);
  if (last != nullptr && *last != '\0' && text.find(last) == std::string::npos) text += std::string(": ") + last;
  return text;
}

// The third '|' field of an event's text: its id.
// A question for our name, answered on the library's thread so that a busy
// worker never answers late; the closure counts the questions.
void OnWho(natsConnection* nc, natsSubscription* /*sub*/, natsMsg* msg, void* closure) {
  if (natsMsg_GetReply(msg) != nullptr) natsConnection_PublishString(nc, natsMsg_GetReply(msg), "here");
  natsMsg_Destroy(msg);
  static_cast<std::atomic<uint32_t>*>(closure)->fetch_add(1);
}

std::string ConnectedUrl(natsConnection* nc) {
  char url[256] = {};
  if (natsConnection_GetConnectedUrl(nc, url, sizeof url) != NATS_OK) return "the server";
  return url;
}

std::string IdOfText(std::string_view text) {
  size_t at = 0;
  for (int i = 0; i < 2; ++i) {
    at = text.find('|', at);
    if (at == std::string_view::npos) return {};
    ++at;
  }
  return std::string(text.substr(at, text.find('|', at) - at));
}

}  // namespace

// One connection with what hangs on it; each connect is a fresh one, so that
// every connect asks the stream again what it holds of ours.
struct NatsStationLink::Session {
  natsConnection* nc = nullptr;
  jsCtx* js = nullptr;
  natsSubscription* events = nullptr;
  natsSubscription* say = nullptr;
  natsSubscription* who = nullptr;     // answers for our name, on the library's thread
  natsSubscription* claims = nullptr;  // answers to our own asking for the name
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    // No answer for our name after this; its callback has returned.
    if (who != nullptr && natsSubscription_Unsubscribe(who) == NATS_OK) natsSubscription_WaitForDrainCompletion(who, 500);
    for (natsSubscription* sub : {events, say, who, claims}) {
      if (sub != nullptr) natsSubscription_Destroy(sub);
    }
    if (js != nullptr) jsCtx_Destroy(js);
    if (nc != nullptr) {
      natsConnection_Close(nc);
      natsConnection_Destroy(nc);
    }
  }
};

std::unique_ptr<NatsStationLink> NatsStationLink::Start(const StationSettings& settings, std::function<void()> news,
                                                        std::string& error) {
  if (settings.name.empty()) {
    error = "STATION_SERVERS is set but STATION_NAME is not: name this PC in kolvarn.cfg";
    return nullptr;
  }
  StationCredentials credentials;
  if (!settings.credentials.empty()) {
    std::optional<StationCredentials> read = ReadStationCredentials(settings.credentials, error);
    if (!read) return nullptr;
    credentials = std::move(*read);
  }
  return std::unique_ptr<NatsStationLink>(new NatsStationLink(settings, std::move(credentials), std::move(news)));
}

NatsStationLink::NatsStationLink(const StationSettings& settings, StationCredentials credentials,
                                 std::function<void()> news)
    : servers_(settings.servers),
      name_(settings.name),
      credentials_(std::move(credentials)),
      ca_(settings.ca),
      news_(std::move(news)) {
  worker_ = std::thread([this] { Run(); });
}

NatsStationLink::~NatsStationLink() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void NatsStationLink::Tell() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++serial_;
  }
  if (news_) news_();
}

void NatsStationLink::SetState(StationLinkState::Kind kind, const std::string& detail) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (state_.kind == kind && state_.detail == detail) return;
    state_.kind = kind;
    state_.detail = detail;
    if (kind != StationLinkState::Kind::kOnline) state_.caught_up = false;
  }
  Tell();
}

StationLinkState NatsStationLink::State() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

uint32_t NatsStationLink::Serial() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return serial_;
}

bool NatsStationLink::Publish(const std::string& id, const std::string& text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (to_publish_.size() >= kPublishQueue) return false;
  to_publish_.emplace_back(id, text);
  return true;
}

std::vector<StationDelivery> NatsStationLink::TakeDelivered(size_t most) {
  std::vector<StationDelivery> out;
  bool left = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    while (!delivered_.empty() && out.size() < most) {
      out.push_back(std::move(delivered_.front()));
      delivered_.pop_front();
    }
    left = !delivered_.empty();
  }
  if (left && news_) news_();
  return out;
}

void NatsStationLink::Announce(const std::string& topic, const std::string& text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (to_announce_.size() < kAnnouncementQueue) to_announce_.emplace_back(topic, text);
}

std::vector<StationAnnouncement> NatsStationLink::TakeAnnouncements(size_t most) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::vector<StationAnnouncement> out;
  while (!announcements_.empty() && out.size() < most) {
    out.push_back(std::move(announcements_.front()));
    announcements_.pop_front();
  }
  return out;
}

std::string NatsStationLink::ServerList() const {
  std::string list;
  for (const std::string& url : servers_) list += (list.empty() ? "" : ",") + url;
  return list;
}

void NatsStationLink::Run() {
  uint64_t taken_seq = 0;  // the last stream sequence handed on
  const auto stopping = [this] {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  };
  while (!stopping()) {
    // A refusal is told once the session is closed: a PC refused its name
    // answers for it no more.
    const std::optional<std::string> refusal = Serve(taken_seq);
    if (!refusal) continue;
    SetState(StationLinkState::Kind::kRefused, *refusal);
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return stop_; });
    return;
  }
}

std::optional<std::string> NatsStationLink::Serve(uint64_t& taken_seq) {
  const std::string own_subject = "kolvarn.ev." + name_;
  const std::string who_subject = "kolvarn.who." + name_;
  const auto stopping = [this] {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  };
  const auto down = [this](const std::string& why) {
    SetState(StationLinkState::Kind::kDown, why);
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, kRetryWait, [this] { return stop_; });
    return std::nullopt;
  };
  Session s;
  natsOptions* opts = nullptr;
  if (natsOptions_Create(&opts) != NATS_OK) return "the NATS library cannot start";
  std::vector<const char*> urls;
  for (const std::string& url : servers_) urls.push_back(url.c_str());
  natsOptions_SetServers(opts, urls.data(), static_cast<int>(urls.size()));
  natsOptions_SetName(opts, ("kolvarn " + name_).c_str());
  if (!credentials_.token.empty()) natsOptions_SetToken(opts, credentials_.token.c_str());
  if (!credentials_.user.empty()) natsOptions_SetUserInfo(opts, credentials_.user.c_str(), credentials_.password.c_str());
  natsOptions_SetNoEcho(opts, true);
  natsOptions_SetAllowReconnect(opts, false);
  natsOptions_SetTimeout(opts, kConnectTimeoutMs);
  natsOptions_SetPingInterval(opts, kPingIntervalMs);
  natsOptions_SetMaxPingsOut(opts, kMaxPingsOut);
  if (!ca_.empty()) {
    if (const natsStatus ca = natsOptions_LoadCATrustedCertificates(opts, ca_.c_str()); ca != NATS_OK) {
      natsOptions_Destroy(opts);
      return down("STATION_CA " + ca_ + ": " + StatusText(ca));
    }
  }
  natsStatus st = natsConnection_Connect(&s.nc, opts);
  natsOptions_Destroy(opts);
  if (st == NATS_CONNECTION_AUTH_FAILED) return "wrong credentials for " + name_ + " at " + ServerList();
  if (st != NATS_OK) return down(StatusText(st));
  const std::string at = ConnectedUrl(s.nc);
  // The name must be free: a PC online under it answers. We listen for the
  // question before we ask it, so that of two PCs that connect at once
  // under one name neither takes it unseen.
  natsInbox* inbox = nullptr;
  if (natsInbox_Create(&inbox) != NATS_OK) return down("no inbox for the name's check");
  st = natsConnection_SubscribeSync(&s.claims, s.nc, inbox);
  if (st == NATS_OK) st = natsConnection_Subscribe(&s.who, s.nc, who_subject.c_str(), OnWho, &asked_);
  if (st == NATS_OK) st = natsConnection_PublishRequestString(s.nc, who_subject.c_str(), inbox, "?");
  if (st == NATS_OK) st = natsConnection_FlushTimeout(s.nc, kRequestWaitMs);
  if (st == NATS_NOT_PERMITTED || st == NATS_CONNECTION_AUTH_FAILED) {
    natsInbox_Destroy(inbox);
    return "the name " + name_ + " is not this PC's at " + at;
  }
  natsMsg* reply = nullptr;
  if (st == NATS_OK && natsSubscription_NextMsg(&reply, s.claims, kRequestWaitMs) == NATS_OK) {
    natsMsg_Destroy(reply);
    natsInbox_Destroy(inbox);
    return "another PC is online as " + name_ + " at " + at;
  }
  if (st != NATS_OK) {
    natsInbox_Destroy(inbox);
    return down(StatusText(st));
  }
  const std::string claims_inbox = inbox;
  natsInbox_Destroy(inbox);
  jsOptions jo;
  jsOptions_Init(&jo);
  jo.Wait = kPublishWaitMs;
  if (natsConnection_JetStream(&s.js, s.nc, &jo) != NATS_OK) {
    return down(StatusText(natsConnection_Status(s.nc) == NATS_CONN_STATUS_CONNECTED ? NATS_ERR
                                                                                       : NATS_CONNECTION_CLOSED));
  }
  // The stream, made by whichever PC comes first (a server with an empty store included).
  jsStreamInfo* si = nullptr;
  jsErrCode jerr = static_cast<jsErrCode>(0);
  st = js_GetStreamInfo(&si, s.js, kStationStream, nullptr, &jerr);
  if (st == NATS_NOT_FOUND) {
    jsStreamConfig cfg;
    jsStreamConfig_Init(&cfg);
    const char* subjects[] = {"kolvarn.ev.*"};
    cfg.Name = kStationStream;
    cfg.Subjects = subjects;
    cfg.SubjectsLen = 1;
    cfg.Storage = js_FileStorage;
    cfg.Duplicates = kDuplicateWindowNs;
    cfg.MaxMsgSize = static_cast<int32_t>(kMaxText);
    cfg.Replicas = servers_.size() >= 3 ? 3 : 1;
    st = js_AddStream(&si, s.js, &cfg, nullptr, &jerr);
    if (st != NATS_OK && cfg.Replicas > 1) {
      cfg.Replicas = 1;  // the servers are no cluster
      st = js_AddStream(&si, s.js, &cfg, nullptr, &jerr);
    }
  }
  if (st != NATS_OK) return down("no JetStream stream: " + StatusText(st));
  const uint64_t last_seq = si->State.LastSeq;
  jsStreamInfo_Destroy(si);
  // What the stream holds of ours ends with this id.
  std::string own_last;
  natsMsg* last = nullptr;
  st = js_GetLastMsg(&last, s.js, kStationStream, own_subject.c_str(), nullptr, &jerr);
  if (st == NATS_OK) {
    own_last = IdOfText(std::string_view(natsMsg_GetData(last), static_cast<size_t>(natsMsg_GetDataLength(last))));
    natsMsg_Destroy(last);
  } else if (st != NATS_NOT_FOUND) {
    return down(StatusText(st));
  }
  // A store that lost what we had taken starts again from its first.
  if (last_seq < taken_seq) taken_seq = 0;
  jsSubOptions so;
  jsSubOptions_Init(&so);
  so.Stream = kStationStream;
  so.Ordered = true;
  if (taken_seq > 0) {
    so.Config.DeliverPolicy = js_DeliverByStartSequence;
    so.Config.OptStartSeq = taken_seq + 1;
  }
  st = js_SubscribeSync(&s.events, s.js, "kolvarn.ev.*", nullptr, &so, &jerr);
  if (st == NATS_OK) st = natsConnection_SubscribeSync(&s.say, s.nc, "kolvarn.say.>");
  if (st != NATS_OK) return down("cannot read the stream: " + StatusText(st));
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    state_.kind = StationLinkState::Kind::kOnline;
    state_.detail.clear();
    ++state_.connects;
    state_.own_known = true;
    state_.own_last_id = own_last;
    state_.caught_up = taken_seq >= last_seq;
  }
  Tell();

  // The name is asked for again while online: now and then, and soon after
  // another PC asked for it (it may have gone online when our answer came
  // late, after a short absence of either). Any answer is a PC online under
  // our name: we give the name up.
  using Clock = std::chrono::steady_clock;
  Clock::time_point next_check = Clock::now() + kNameCheckEvery;
  uint32_t asked_seen = asked_.load();
  while (!stopping()) {
    if (natsConnection_Status(s.nc) != NATS_CONN_STATUS_CONNECTED) {
      SetState(StationLinkState::Kind::kDown, "the connection to the server was lost");
      return std::nullopt;
    }
    // A question that nobody answered comes back as "no responders", no message.
    while (Waiting(s.claims)) {
      natsMsg* answer = nullptr;
      const natsStatus got = natsSubscription_NextMsg(&answer, s.claims, 1);
      if (answer != nullptr) natsMsg_Destroy(answer);
      if (got == NATS_OK) return "another PC is online as " + name_ + " at " + at;
      if (got != NATS_NO_RESPONDERS) break;
    }
    if (const uint32_t asked = asked_.load(); asked != asked_seen) {
      asked_seen = asked;
      next_check = std::min(next_check, Clock::now() + kNameCheckAfterAsked);
    }
    if (Clock::now() >= next_check) {
      natsConnection_PublishRequestString(s.nc, who_subject.c_str(), claims_inbox.c_str(), "?");
      next_check = Clock::now() + kNameCheckEvery;
    }
    bool told = false;
    bool worked = false;
    natsMsg* m = nullptr;
    // Ours out, in order; one that fails is tried again.
    bool failed = false;
    for (int n = 0; n < 256 && !failed; ++n) {
      std::pair<std::string, std::string> next;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (to_publish_.empty()) break;
        next = to_publish_.front();
      }
      natsMsg* msg = nullptr;
      natsMsg_Create(&msg, own_subject.c_str(), nullptr, next.second.data(), static_cast<int>(next.second.size()));
      jsPubOptions po;
      jsPubOptions_Init(&po);
      po.MsgId = next.first.c_str();
      po.MaxWait = kPublishWaitMs;
      jsPubAck* ack = nullptr;
      st = js_PublishMsg(&ack, s.js, msg, &po, &jerr);
      natsMsg_Destroy(msg);
      if (ack != nullptr) jsPubAck_Destroy(ack);
      if (st == NATS_OK) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!to_publish_.empty() && to_publish_.front().first == next.first) to_publish_.pop_front();
        worked = true;
      } else {
        failed = true;
      }
    }
    for (;;) {
      std::pair<std::string, std::string> say;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (to_announce_.empty()) break;
        say = std::move(to_announce_.front());
        to_announce_.pop_front();
      }
      natsConnection_PublishString(s.nc, ("kolvarn.say." + name_ + "." + say.first).c_str(), say.second.c_str());
    }
    // Every PC's events in, as far as the queue takes them.
    for (int n = 0; n < 512; ++n) {
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (delivered_.size() >= kDeliveredQueue) break;
      }
      if (natsSubscription_NextMsg(&m, s.events, worked || n > 0 ? 1 : kIdleWaitMs) != NATS_OK) break;
      const std::string subject = natsMsg_GetSubject(m);
      const size_t length = std::min(static_cast<size_t>(natsMsg_GetDataLength(m)), kMaxText + 1);
      StationDelivery d{subject.substr(subject.rfind('.') + 1), std::string(natsMsg_GetData(m), length)};
      jsMsgMetaData* meta = nullptr;
      bool caught_up = false;
      if (natsMsg_GetMetaData(&meta, m) == NATS_OK) {
        taken_seq = meta->Sequence.Stream;
        caught_up = meta->NumPending == 0 || taken_seq >= last_seq;
        jsMsgMetaData_Destroy(meta);
      }
      natsMsg_Destroy(m);
      const std::lock_guard<std::mutex> lock(mutex_);
      delivered_.push_back(std::move(d));
      if (caught_up) state_.caught_up = true;
      told = true;
    }
    while (Waiting(s.say) && natsSubscription_NextMsg(&m, s.say, 1) == NATS_OK) {
      const std::string subject = natsMsg_GetSubject(m);  // kolvarn.say.NAME.TOPIC
      const size_t name_at = std::strlen("kolvarn.say.");
      const size_t dot = subject.find('.', name_at);
      const size_t length = std::min(static_cast<size_t>(natsMsg_GetDataLength(m)), kMaxText + 1);
      if (dot != std::string::npos) {
        StationAnnouncement a{subject.substr(name_at, dot - name_at), subject.substr(dot + 1),
                              std::string(natsMsg_GetData(m), length)};
        const std::lock_guard<std::mutex> lock(mutex_);
        if (announcements_.size() < kAnnouncementQueue) announcements_.push_back(std::move(a));
        told = true;
      }
      natsMsg_Destroy(m);
    }
    if (told) Tell();
    if (failed) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; });
    }
  }
  return std::nullopt;
}

}  // namespace kolvarn::linux_platform
