// The NATS link against a real nats-server on a loopback port, with the
// shipped users and permissions. Skipped where nats-server is not installed.
#include "platform/linux/nats_station_link.h"

#include <gtest/gtest.h>
#include <nats/nats.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "nats_server_process.h"

namespace kolvarn::linux_platform {
namespace {

using kolvarn::testing::NatsServerProcess;

// Polls until `done` or five seconds have passed.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class NatsLink : public ::testing::Test {
 protected:
  // The shipped users beside the server's configuration (an include is
  // read relative to it).
  void SetUp() override {
    std::error_code ec;
    std::filesystem::copy_file(std::string(KOLVARN_SOURCE_DIR) + "/station/station-users.conf",
                               server.folder() + "/station-users.conf", ec);
    if (ec || !server.Start(kUsers)) GTEST_SKIP() << "nats-server is not installed or does not start";
  }
  static constexpr const char* kUsers = "include \"station-users.conf\"";

  // A link named `name` logging in as `user` with `password`.
  std::unique_ptr<NatsStationLink> Link(const std::string& name, const std::string& user, const std::string& password) {
    const std::string path = server.folder() + "/cred-" + name + "-" + user;
    std::ofstream(path) << user << ":" << password << "\n";
    ::chmod(path.c_str(), 0600);
    StationSettings s;
    s.servers = {server.Url()};
    s.name = name;
    s.credentials = path;
    std::string error;
    auto link = NatsStationLink::Start(s, [this] { ++news; }, error);
    EXPECT_TRUE(link) << error;
    return link;
  }
  static std::unique_ptr<NatsStationLink> Link(NatsLink& t, const std::string& name) {
    return t.Link(name, name, "change-me-" + name);
  }
  static bool Online(NatsStationLink& l) { return l.State().kind == StationLinkState::Kind::kOnline; }
  static std::string Event(const std::string& id) { return "kolvarn 1|QSO+|" + id + "|DL1ABC|2027"; }

  NatsServerProcess server;
  std::atomic<int> news{0};
};

TEST_F(NatsLink, EventsReachEveryPcInOrderAndARepeatIsDropped) {
  auto a = Link(*this, "PC1");
  auto b = Link(*this, "PC2");
  ASSERT_TRUE(Eventually([&] { return Online(*a) && Online(*b); })) << a->State().detail;
  EXPECT_TRUE(a->State().own_known);
  EXPECT_EQ(a->State().own_last_id, "");
  for (const char* id : {"PC1-1", "PC1-2", "PC1-2"}) EXPECT_TRUE(a->Publish(id, Event(id)));
  std::vector<StationDelivery> got;
  ASSERT_TRUE(Eventually([&] {
    for (const StationDelivery& d : b->TakeDelivered(100)) got.push_back(d);
    return got.size() >= 2;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const StationDelivery& d : b->TakeDelivered(100)) got.push_back(d);
  ASSERT_EQ(got.size(), 2u) << "the stream dropped the repeat";
  EXPECT_EQ(got[0].station, "PC1");
  EXPECT_EQ(got[0].text, Event("PC1-1"));
  EXPECT_EQ(got[1].text, Event("PC1-2"));
  EXPECT_GT(news.load(), 0) << "the main thread was told";
  // A PC that connects later is told its own last event, and catches up.
  a.reset();
  auto again = Link(*this, "PC1");
  ASSERT_TRUE(Eventually([&] { return Online(*again); }));
  EXPECT_EQ(again->State().own_last_id, "PC1-2");
  size_t delivered = 0;
  EXPECT_TRUE(Eventually([&] {
    delivered += again->TakeDelivered(100).size();
    return again->State().caught_up;
  }));
  EXPECT_TRUE(Eventually([&] {
    delivered += again->TakeDelivered(100).size();
    return delivered == 2;
  }));
}

TEST_F(NatsLink, AServerBackWithAnEmptyStoreIsSeenAsANewConnect) {
  auto a = Link(*this, "PC1");
  ASSERT_TRUE(Eventually([&] { return Online(*a); }));
  a->Publish("PC1-1", Event("PC1-1"));
  ASSERT_TRUE(Eventually([&] { return a->TakeDelivered(10).size() == 1; }));
  const uint32_t connects = a->State().connects;
  server.Kill();
  ASSERT_TRUE(Eventually([&] { return a->State().kind == StationLinkState::Kind::kDown; }));
  EXPECT_FALSE(a->State().detail.empty());
  ASSERT_TRUE(server.Start(kUsers, true));
  ASSERT_TRUE(Eventually([&] { return Online(*a) && a->State().connects > connects; }));
  EXPECT_EQ(a->State().own_last_id, "") << "the store is empty: everything is to be sent again";
  a->Publish("PC1-1", Event("PC1-1"));
  EXPECT_TRUE(Eventually([&] { return a->TakeDelivered(10).size() == 1; })) << "read from its first again";
}

TEST_F(NatsLink, RefusalsSayWhy) {
  auto a = Link(*this, "PC1");
  ASSERT_TRUE(Eventually([&] { return Online(*a); }));
  struct Case {
    std::string name, user, password, why;
  };
  const Case cases[] = {
      {"PC2", "PC2", "wrong", "wrong credentials for PC2 at " + server.Url()},
      {"PC1", "PC1", "change-me-PC1", "another PC is online as PC1 at " + server.Url()},
  };
  for (const Case& c : cases) {
    auto other = Link(c.name, c.user, c.password);
    ASSERT_TRUE(Eventually([&] { return other->State().kind == StationLinkState::Kind::kRefused; })) << c.why;
    EXPECT_NE(other->State().detail.find(c.why), std::string::npos) << other->State().detail;
  }
  // PC1 asks for its name again soon after the question: the refused PC no
  // longer answers for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_TRUE(Online(*a)) << a->State().detail;
  // PC3 logged in as PC2 cannot publish on its own subject: nothing arrives.
  auto impostor = Link("PC3", "PC2", "change-me-PC2");
  ASSERT_TRUE(Eventually([&] { return Online(*impostor); })) << impostor->State().detail;
  impostor->Publish("PC3-1", Event("PC3-1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(a->TakeDelivered(10).empty());
}

// Polls until `done` or `seconds` have passed.
bool Within(int seconds, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// Another client online under PC1's name, that PC1's check at connect did
// not see (its question came while PC1 was away, or never reached it): it
// answers for the name, and may ask for it itself, late.
class Impostor {
 public:
  Impostor(const std::string& url, bool asks) {
    natsOptions* opts = nullptr;
    natsOptions_Create(&opts);
    natsOptions_SetURL(opts, url.c_str());
    natsOptions_SetUserInfo(opts, "PC1", "change-me-PC1");
    natsOptions_SetNoEcho(opts, true);
    ok_ = natsConnection_Connect(&nc_, opts) == NATS_OK;
    natsOptions_Destroy(opts);
    if (!ok_) return;
    ok_ = natsConnection_Subscribe(&sub_, nc_, "kolvarn.who.PC1", Answer, nullptr) == NATS_OK;
    if (ok_ && asks) ok_ = natsConnection_PublishRequestString(nc_, "kolvarn.who.PC1", "_INBOX.late", "?") == NATS_OK;
    if (ok_) ok_ = natsConnection_Flush(nc_) == NATS_OK;
  }
  ~Impostor() {
    if (sub_ != nullptr) natsSubscription_Destroy(sub_);
    if (nc_ != nullptr) natsConnection_Destroy(nc_);
  }
  Impostor(const Impostor&) = delete;
  Impostor& operator=(const Impostor&) = delete;
  bool ok() const { return ok_; }
 private:
  static void Answer(natsConnection* nc, natsSubscription* /*sub*/, natsMsg* msg, void* /*closure*/) {
    if (natsMsg_GetReply(msg) != nullptr) natsConnection_PublishString(nc, natsMsg_GetReply(msg), "here");
    natsMsg_Destroy(msg);
  }
  natsConnection* nc_ = nullptr;
  natsSubscription* sub_ = nullptr;
  bool ok_ = false;
};

// The name is checked not only at connect: a PC that finds another online
// under its name gives the name up and answers for it no more. Soon after
// the other asked for it, and within the periodic check when it never did.
TEST_F(NatsLink, APcOnlineUnderOurNameIsFoundWhileOnline) {
  struct Case {
    bool asks;
    int within_s;
  };
  for (const Case c : {Case{true, 4}, Case{false, 14}}) {
    auto a = Link(*this, "PC1");
    ASSERT_TRUE(Eventually([&] { return Online(*a); })) << a->State().detail;
    Impostor impostor(server.Url(), c.asks);
    ASSERT_TRUE(impostor.ok());
    ASSERT_TRUE(Within(c.within_s, [&] { return a->State().kind == StationLinkState::Kind::kRefused; }))
        << "asks " << c.asks << ": " << a->State().detail;
    EXPECT_NE(a->State().detail.find("another PC is online as PC1"), std::string::npos) << a->State().detail;
  }
}

// After a server restart the PCs connect again at once; two under one name
// are never both online.
TEST_F(NatsLink, TwoPcsUnderOneNameAreNeverBothOnlineAfterARestart) {
  auto a = Link(*this, "PC1");
  ASSERT_TRUE(Eventually([&] { return Online(*a); }));
  server.Kill();
  ASSERT_TRUE(Eventually([&] { return a->State().kind == StationLinkState::Kind::kDown; }));
  ASSERT_TRUE(server.Start(kUsers));
  auto b = Link(*this, "PC1");
  const auto settled = [](NatsStationLink& l) {
    const StationLinkState::Kind k = l.State().kind;
    return k == StationLinkState::Kind::kOnline || k == StationLinkState::Kind::kRefused;
  };
  ASSERT_TRUE(Within(10, [&] { return settled(*a) && settled(*b); }));
  // Past the checks made soon after the other's question.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_FALSE(Online(*a) && Online(*b));
}

// A server with a tls block and a certificate of a CA made here by openssl:
// the link trusts it through STATION_CA, and without that CA (none, another
// CA, a file that is not there) it is not online and says why.
class NatsTlsLink : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& d = server.folder();
    const std::string make =
        "cd '" + d + "' && printf 'subjectAltName=IP:127.0.0.1\\n' >san.ext && " + Certificate("ca", "kolvarn test CA") +
        " && " + Certificate("other", "another CA") +
        " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key"
        " -out server.csr -subj /CN=127.0.0.1 && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key"
        " -CAcreateserial -out server.pem -days 2 -extfile san.ext";
    if (std::system(("(" + make + ") >'" + d + "/openssl.log' 2>&1").c_str()) != 0) GTEST_SKIP() << "openssl cannot make the certificates";
    const std::string tls = "tls {\n  cert_file: \"" + d + "/server.pem\"\n  key_file: \"" + d + "/server.key\"\n}";
    if (!server.Start(tls)) GTEST_SKIP() << "nats-server is not installed or does not start";
  }
  static std::string Certificate(const std::string& name, const std::string& subject) {
    return "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + name + ".key -out " +
           name + ".pem -days 2 -subj '/CN=" + subject + "'";
  }
  std::unique_ptr<NatsStationLink> Link(const std::string& ca) {
    StationSettings s;
    s.servers = {"tls://127.0.0.1:" + std::to_string(server.port())};
    s.name = "PC1";
    s.ca = ca;
    std::string error;
    auto link = NatsStationLink::Start(s, {}, error);
    EXPECT_TRUE(link) << error;
    return link;
  }
  NatsServerProcess server;
};

TEST_F(NatsTlsLink, IsOnlineOnlyWithTheServersCa) {
  const std::string& d = server.folder();
  auto trusted = Link(d + "/ca.pem");
  ASSERT_TRUE(Eventually([&] { return trusted->State().kind == StationLinkState::Kind::kOnline; }))
      << trusted->State().detail;
  trusted.reset();
  struct Case {
    std::string ca;
    std::string why;
  };
  const Case cases[] = {
      {"", "SSL"},
      {d + "/other.pem", "SSL"},
      {d + "/missing.pem", "STATION_CA " + d + "/missing.pem: "},
  };
  for (const Case& c : cases) {
    auto link = Link(c.ca);
    ASSERT_TRUE(Eventually([&] { return link->State().kind == StationLinkState::Kind::kDown; }))
        << c.ca << ": " << link->State().detail;
    EXPECT_NE(link->State().detail.find(c.why), std::string::npos) << link->State().detail;
  }
}

TEST(StationCredentialsFile, OwnerOnlyAndNotEmpty) {
  const std::string path = std::filesystem::temp_directory_path() / "kolvarn-cred-test";
  std::string error;
  std::ofstream(path) << "PC1:secret:with:colons\n";
  ::chmod(path.c_str(), 0644);
  EXPECT_FALSE(ReadStationCredentials(path, error));
  EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
  ::chmod(path.c_str(), 0600);
  std::optional<StationCredentials> c = ReadStationCredentials(path, error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->user, "PC1");
  EXPECT_EQ(c->password, "secret:with:colons");
  std::ofstream(path) << "s3cr3t-token\n";
  c = ReadStationCredentials(path, error);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->token, "s3cr3t-token");
  std::ofstream(path) << "\n";
  EXPECT_FALSE(ReadStationCredentials(path, error));
  std::filesystem::remove(path);
  EXPECT_FALSE(ReadStationCredentials(path, error));
}

}  // namespace
}  // namespace kolvarn::linux_platform
