/*
 * Checks the one-line text form in which PCs tell each other about QSOs and serial numbers. Sample
 * events built per kind are encoded, decoded and compared whole, and one literal line pins the
 * format itself. Damaged copies of good lines must then give no event and a problem text naming
 * the cause. The splitting of event ids and the check of station names are tested on their own.
 */
#include "station/station_event.h"

#include <gtest/gtest.h>

#include <string>

namespace kolvarn {
namespace {

// Padding counts: the call is twelve characters with its blanks, and the malformed cases below
// search for these exact texts, so a change here must be carried over there.
Qso SampleQso() {
  Qso q;
  q.Date = "JAN.02.2027";
  q.Year = "2027";
  q.Band = 3;
  q.BandLabel = "7  ";
  q.Mode = 1;
  q.ModeLabel = "CW";
  q.Time = "12:34";
  q.Call = "DL1ABC      ";
  q.Sent = "0012";
  q.Rcvd = "MO  ";
  q.FrequencyHz = 7012500;
  return q;
}

// Sets just the fields a kind uses and leaves the rest at their defaults, so the whole-event
// comparison also notices a stray value. A deletion, for example, has Target 3 but no Entry.
StationEvent Sample(EventKind kind) {
  StationEvent e;
  e.Kind = kind;
  e.Station = "RUN-1";
  e.Seq = 17;
  e.OwnCall = "UA1AAA";
  e.Year = "2027";
  if (kind == EventKind::kQsoAdded || kind == EventKind::kQsoEdited) e.Entry = SampleQso();
  if (kind == EventKind::kQsoEdited || kind == EventKind::kQsoDeleted) e.Target = 3;
  if (kind == EventKind::kSerialReserved || kind == EventKind::kSerialVoided) {
    e.Serial = "0042";
    e.Band = "7";
  }
  return e;
}

TEST(StationEvent, EveryKindReadsBackAsWritten) {
  for (EventKind kind : {EventKind::kQsoAdded, EventKind::kQsoEdited, EventKind::kQsoDeleted,
                         EventKind::kSerialReserved, EventKind::kSerialVoided}) {
    const StationEvent e = Sample(kind);
    const std::string text = EncodeEvent(e);
    const DecodedEvent d = DecodeEvent(text);
    ASSERT_TRUE(d.Event) << text << ": " << d.Problem;
    EXPECT_EQ(*d.Event, e) << text;
  }
  // Target 3 goes out as RUN-1-3, prefixed with the sender's own station name.
  EXPECT_EQ(EncodeEvent(Sample(EventKind::kQsoDeleted)), "kolvarn 1|QSO-|RUN-1-17|UA1AAA|2027|RUN-1-3");
}

TEST(StationEvent, CodePageLettersAndTheSeparatorTravelEscaped) {
  StationEvent e = Sample(EventKind::kQsoAdded);
  // Four bytes, as many as the sample's "MO  ", so the field keeps its width.
  e.Entry.Rcvd = "\x8E|%\xA0";  // CP866 letters, the separator and the escape sign
  const std::string text = EncodeEvent(e);
  EXPECT_EQ(text.find('\x8E'), std::string::npos) << "the line itself is plain ASCII";
  const DecodedEvent d = DecodeEvent(text);
  ASSERT_TRUE(d.Event) << d.Problem;
  EXPECT_EQ(d.Event->Entry.Rcvd, e.Entry.Rcvd);
}

TEST(StationEvent, MalformedLinesGiveNoEventAndSayWhy) {
  const std::string good = EncodeEvent(Sample(EventKind::kQsoAdded));
  const std::string edit = EncodeEvent(Sample(EventKind::kQsoEdited));
  // Replaces the first match only; a text that does not occur makes replace throw. OwnCall differs
  // from the QSO's call, so "DL1ABC" hits the QSO field.
  auto with = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    std::string text;
    const char* problem;
  };
  const Case cases[] = {
      {good + std::string(kMaxEventText, ' '), "longer than"},
      {with(good, "DL1ABC", "DL\x1b[2J"), "not printable"},
      {with(good, "DL1ABC", "DL%1BAB"), "control character"},
      {with(good, "DL1ABC", "DL1AB%"), "broken escape"},
      {with(good, "kolvarn 1", "kolvarn 2"), "another protocol version (2)"},
      {with(good, "kolvarn 1", "tlf 1"), "no kolvarn event"},
      {with(good, "QSO+", "QSO*"), "unknown kind"},
      {with(good, "RUN-1-17", "RUN.1-17"), "no valid id"},
      {with(good, "RUN-1-17", "RUN-1-0"), "no valid id"},
      {with(good, "|2027|JAN", "|27|JAN"), "contest year"},
      {with(good, "|3|7  |", "|9|7  |"), "band"},
      {with(good, "12:34", "1234 "), "HH:MM"},
      {with(good, "DL1ABC      ", "DL1ABC"), "call has the wrong width"},
      {with(good, "DL1ABC      ", "            "), "call is blank"},
      {with(good, "|7012500", "|7012500|1"), "QSO fields"},
      {with(good, "|7012500", "|7.0125"), "frequency"},
      {with(edit, "|RUN-1-3|", "|RUN-2-3|"), "names no QSO of its own PC"},
      {"kolvarn 1|QSO+", "too few fields"},
  };
  for (const Case& c : cases) {
    const DecodedEvent d = DecodeEvent(c.text);
    EXPECT_FALSE(d.Event) << c.text;
    EXPECT_NE(d.Problem.find(c.problem), std::string::npos) << c.text << ": " << d.Problem;
  }
}

TEST(StationEvent, IdsAndNames) {
  std::string station;
  uint64_t seq = 0;
  // The name may itself hold a hyphen: the last one parts RUN-1 from 42.
  ASSERT_TRUE(SplitEventId("RUN-1-42", station, seq));
  EXPECT_EQ(station, "RUN-1");
  EXPECT_EQ(seq, 42u);
  for (const char* bad : {"RUN", "-4", "RUN-", "RUN-x", "R U-1", "ABCDEFGHIJKLMNOPQ-1"}) {
    EXPECT_FALSE(SplitEventId(bad, station, seq)) << bad;
  }
  EXPECT_EQ(StationNameProblem("MULT_2"), "");
  EXPECT_NE(StationNameProblem("a.b"), "");
}

}  // namespace
}  // namespace kolvarn
