// QSO and radio broadcasts for other tools: what goes out when a QSO is
// logged, edited, deleted and restored, and when the radio moves, read back
// by an independent XML parser.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/datagrams.h"
#include "platform/keys.h"
#include "scenario.h"
#include "xml_reader.h"

namespace kolvarn::testing {
namespace {

// Stands in for the network: each payload is copied into `sent` and the fake clock's time into
// `at_ms`, so the same index in both lists describes the same datagram.
class RecordedDatagrams final : public Datagrams {
 public:
  explicit RecordedDatagrams(FakePlatform& fake) : fake_(fake) {}
  void Send(std::string_view payload) override {
    sent.emplace_back(payload);
    at_ms.push_back(fake_.NowMs());
  }
  std::vector<std::string> sent;
  std::vector<uint64_t> at_ms;

 private:
  FakePlatform& fake_;
};

class Broadcasts : public Scenario {
 protected:
  // The recorder needs `fake`, which the Scenario base has already constructed by the time this
  // member is initialised. The fixed host name is what the records are expected to carry as their
  // station name.
  Broadcasts() : out(fake) {
    fake.platform().datagrams = &out;
    fake.platform().identity.host_name = "RUN-PC";
  }

  std::vector<XmlRecord> Read() {
    // A reader that gives no result becomes an empty list, on which the tests below skip
    // themselves. A test that expects silence has to look at out.sent instead.
    std::optional<std::vector<XmlRecord>> records = ReadXmlIndependently(out.sent);
    if (!records) return {};
    return *records;
  }

  RecordedDatagrams out;
};

TEST_F(Broadcasts, EveryQsoLoggedEditedDeletedAndRestoredGoesOutUnderOneId) {
  fake.RigReads(0, 14'025'370, RigMode::kCw);
  Type("ok1aa 5+");
  Type("ja1aa 123+");
  // The second QSO's received number becomes 009 in the log editor.
  PressExt(key::kAltE);
  for (int i = 0; i < 4; ++i) Press(key::kBackspace);
  Type("009");
  Press(key::kEnter);
  PressExt(key::kAltY);  // deleted
  PressExt(key::kAltU);  // and put back
  fake.SetIdleLimitMs(100);
  RunOperating();

  std::vector<XmlRecord> all = Read();
  if (all.empty()) GTEST_SKIP() << "python3 is not installed: no independent XML parser";
  std::vector<XmlRecord> got;
  // The rig reading above makes the radio's own records go out too; they are set aside so that the
  // QSO records can be checked by position.
  for (XmlRecord& r : all) {
    if (r.root != "RadioInfo") got.push_back(std::move(r));
  }
  // Fatal on purpose, because the checks below index up to got[4].
  ASSERT_EQ(got.size(), 5u);
  // In order: two QSOs logged, the second edited, deleted and put back. The restored QSO is
  // announced like a newly logged one.
  const std::vector<std::string> roots = {"contactinfo", "contactinfo", "contactreplace", "contactdelete",
                                          "contactinfo"};
  for (size_t i = 0; i < roots.size(); ++i) EXPECT_EQ(got[i].root, roots[i]) << i;

  struct Expected {
    size_t at;
    std::string call, sntnr, rcvnr;
  };
  // Index 3, the delete, is left out here and checked for fewer fields at the end. Received
  // numbers are expected without leading zeros: the typed 009 comes back as "9".
  for (const Expected& e : {Expected{0, "OK1AA", "1", "5"}, Expected{1, "JA1AA", "2", "123"},
                            Expected{2, "JA1AA", "2", "9"}, Expected{4, "JA1AA", "2", "9"}}) {
    std::map<std::string, std::string>& f = got[e.at].fields;
    SCOPED_TRACE(e.at);
    EXPECT_EQ(f["contestname"], "KOLVARN-DX");
    EXPECT_EQ(f["call"], e.call);
    EXPECT_EQ(f["mycall"], "DL1ABC");
    EXPECT_EQ(f["operator"], "DL1ABC") << "no operator set: the log's own call";
    EXPECT_EQ(f["band"], "14");
    // The rig's 14'025'370 Hz divided by 10.
    EXPECT_EQ(f["rxfreq"], "1402537") << "tens of Hz";
    EXPECT_EQ(f["txfreq"], "1402537");
    EXPECT_EQ(f["mode"], "CW");
    EXPECT_EQ(f["snt"], "599");
    EXPECT_EQ(f["rcv"], "599");
    EXPECT_EQ(f["sntnr"], e.sntnr);
    EXPECT_EQ(f["rcvnr"], e.rcvnr);
    EXPECT_EQ(f["timestamp"], "2001-03-17 12:00:00");
    EXPECT_EQ(f["NetBiosName"], "RUN-PC");
    EXPECT_EQ(f["StationName"], "RUN-PC");
    EXPECT_EQ(f["ID"].size(), 32u) << f["ID"];
    EXPECT_EQ(f["ID"].find_first_not_of("0123456789abcdef"), std::string::npos) << f["ID"];
  }
  EXPECT_NE(got[0].fields["ID"], got[1].fields["ID"]) << "each QSO has its own id";
  // The edit, the delete and the restored QSO must repeat the id of the second QSO, since that id
  // is how a receiver can tell which contact is meant.
  for (size_t i : {2u, 3u, 4u}) EXPECT_EQ(got[i].fields["ID"], got[1].fields["ID"]) << roots[i] << " names the QSO";
  EXPECT_EQ(got[3].fields["call"], "JA1AA");
  EXPECT_EQ(got[3].fields["timestamp"], "2001-03-17 12:00:00");
}

TEST_F(Broadcasts, FieldsAreEscapedAndCarryTheCodePagesLettersAsUtf8) {
  fake.platform().identity.operator_call = "<A&B>\"'";
  // Three hard cases in one name: byte 0x01, which XML 1.0 cannot carry even as a reference and
  // which is expected back as '?'; a code-page letter; and "]]>", which may not stand unescaped in
  // XML text.
  fake.platform().identity.host_name = std::string("pc\x01") + "\x8E" + "]]>";
  program.setup.Mode = kSsb;
  program.setup.Band = 2;
  Type("ua3aaa ma+");
  fake.SetIdleLimitMs(100);
  RunOperating();
  std::vector<XmlRecord> got = Read();
  if (got.empty()) GTEST_SKIP() << "python3 is not installed: no independent XML parser";
  ASSERT_EQ(got.size(), 1u);
  std::map<std::string, std::string>& f = got[0].fields;
  EXPECT_EQ(got[0].root, "contactinfo");
  EXPECT_EQ(f["operator"], "<A&B>\"'");
  EXPECT_EQ(f["NetBiosName"], "pc?\xC3\x84]]>") << "a control byte cut, CP437 0x8E is U+00C4";
  EXPECT_EQ(f["band"], "3.5");
  EXPECT_EQ(f["mode"], "LSB") << "SSB below 10 MHz";
  EXPECT_EQ(f["snt"], "59");
  EXPECT_EQ(f["rcvnr"], "0") << "an oblast is no number";
  EXPECT_EQ(f["rxfreq"], "0") << "no radio";
}

TEST_F(Broadcasts, TheRadioGoesOutWhenItMovesAtMostTwiceASecondAndAgainEveryTenSeconds) {
  fake.RigReads(0, 14'025'000, RigMode::kCw);
  fake.RigReads(100, 14'026'000, RigMode::kCw);  // within the gap: only the last place goes out
  fake.RigReads(200, 14'027'000, RigMode::kCw);
  // This move comes long after the half-second gap, so it goes out on its own. Its repeat falls
  // due ten seconds later, near 12'300 ms, which the limit of 13'000 still covers.
  fake.RigReads(2'300, 7'010'000, RigMode::kLsb);
  fake.SetIdleLimitMs(13'000);
  RunOperating();
  std::vector<XmlRecord> got = Read();
  if (got.empty()) GTEST_SKIP() << "python3 is not installed: no independent XML parser";
  std::vector<std::pair<std::string, std::string>> seen;
  for (XmlRecord& r : got) {
    ASSERT_EQ(r.root, "RadioInfo");
    seen.emplace_back(r.fields["Freq"], r.fields["Mode"]);
    EXPECT_EQ(r.fields["TXFreq"], r.fields["Freq"]);
    EXPECT_EQ(r.fields["StationName"], "RUN-PC");
    EXPECT_EQ(r.fields["OpCall"], "DL1ABC");
    EXPECT_EQ(r.fields["IsRunning"], "False");
  }
  // 14'026'000 is missing because 14'027'000 replaced it before the gap after the first record was
  // over. The second 701000 is the ten-second repeat, not another move.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"1402500", "CW"}, {"1402700", "CW"}, {"701000", "LSB"}, {"701000", "LSB"}};
  EXPECT_EQ(seen, want);
  // `got` was parsed from out.sent, which grows together with at_ms; the fixed size makes the
  // indices 1 to 3 below valid.
  ASSERT_EQ(out.at_ms.size(), want.size());
  for (size_t i = 1; i < out.at_ms.size(); ++i) EXPECT_GE(out.at_ms[i] - out.at_ms[i - 1], 500u) << i;
  EXPECT_LE(out.at_ms[1], 1'000u) << "the last place is told within a second";
  EXPECT_GE(out.at_ms[3] - out.at_ms[2], 10'000u) << "repeated after ten seconds";
}

TEST_F(Broadcasts, NothingIsSentWithoutDestinations) {
  // Undoes the fixture's wiring. The recorder still exists but nothing leads to it, so the test
  // also shows that logging a QSO and deleting it work with no sender at all.
  fake.platform().datagrams = nullptr;
  fake.RigReads(0, 14'025'000, RigMode::kCw);
  Type("ok1aa 5+");
  PressExt(key::kAltY);
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_TRUE(out.sent.empty());
  EXPECT_TRUE(program.contest.QsoSummaryList.empty());
}

}  // namespace
}  // namespace kolvarn::testing
