// CW through the radio's keyer: what the radio is given and how long kolvarn
// stays "sending" for it.
#include "keyer/rig_keyer.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "keyer/morse.h"

namespace kolvarn {
namespace {

TEST(RadioKeyer, TheWaitIsTheRadiosPARISTiming) {
  MorseTable morse;
  BuildMorseTable(morse);
  struct Row {
    const char* text;
    int wpm;
    uint64_t us;
  };
  const Row rows[] = {
      {"PARIS ", 20, 3'000'000},  // the standard word: 50 dots of 60 ms
      {"PARIS ", 40, 1'500'000},
      {"E", 20, 4 * 60'000},      // a dot and the gap after the character
      {"EE", 20, 8 * 60'000},
      {"", 20, 0},
      {"PARIS", 0, 0},            // no speed: nothing to wait for
  };
  for (const Row& r : rows) EXPECT_EQ(RadioKeyingUs(r.text, r.wpm, morse), r.us) << r.text << " " << r.wpm;
  EXPECT_EQ(WpmOfStep(14), 22);
  EXPECT_EQ(WpmOfStep(1), 48);
  EXPECT_EQ(WpmOfStep(99), 6) << "clamped to the slowest step";
}

TEST(RadioKeyer, TheRadioGetsTheMessageWithItsMarksFilledIn) {
  testing::FakePlatform fake;
  Program p(fake.platform());
  p.setup.OwnCall = "DL1ABC";
  p.setup.SentNumber = "019";
  p.op.LastCall = "OK1XYZ";
  p.op.LastSent = "018";
  struct Row {
    const char* call;
    const char* message;
    const char* radio;
  };
  const Row rows[] = {
      {"UA9ABC", "TU $", "TU DL1ABC"},
      {"UA9ABC", "5NN #", "5NN T19"},          // digits cut as set: 0 as T
      {"UA9ABC", "@ +QRZ -?", "UA9ABC QRZ ?"},  // speed marks dropped
      {"", "@ TU", "OK1XYZ TU"},              // an empty field: the last QSO's call
      {"", "5NN #", "5NN T18"},               // and the last QSO's number
  };
  for (const Row& r : rows) {
    p.entry.Call = r.call;
    EXPECT_EQ(RadioCwText(p, ExpandMessage(p, r.message)), r.radio) << r.message;
  }
}

}  // namespace
}  // namespace kolvarn
