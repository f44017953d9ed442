// Keys and news on one input path: a wait hears the news its table has rows
// for, keys waiting come first, and a mode without a row for a news is not
// disturbed by it.
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::FakePlatform;
using testing::Scenario;

TEST(InputPath, KeysComeFirstAndAWaitHearsOnlyTheNewsItListensFor) {
  FakePlatform f;
  Keyboard& keys = f.platform().keyboard;
  constexpr NewsSet kRadio = NewsBit(News::kRadio);
  f.RigReads(100, 14'025'000, RigMode::kCw);
  f.At(300);
  f.Press('A');
  f.RigReads(300, 7'012'500, RigMode::kCw);

  // A wait for keys alone is not ended by news: it goes to its deadline.
  EXPECT_EQ(keys.NextInput(0, 200'000), kNoInput);
  EXPECT_EQ(f.NowMs(), 200u);
  // News noted while nobody listened is there for the next wait that does, once.
  EXPECT_EQ(keys.NextInput(kRadio, 250'000), NewsKey(News::kRadio));
  EXPECT_EQ(f.NowMs(), 200u);
  EXPECT_EQ(keys.NextInput(kRadio, 250'000), kNoInput);
  EXPECT_EQ(f.NowMs(), 250u);
  // A key and news at one instant: the key first, then the news.
  EXPECT_EQ(keys.NextInput(kRadio), Key{'A'});
  EXPECT_EQ(f.NowMs(), 300u);
  EXPECT_EQ(keys.NextInput(kRadio, 400'000), NewsKey(News::kRadio));
  EXPECT_EQ(keys.NextInput(kRadio, 400'000), kNoInput);
  EXPECT_EQ(f.NowMs(), 400u);
}

class InputPathScenario : public Scenario {
 protected:
  void SetUp() override {
    program.setup.Band = 4;
    program.setup.Mode = kCw;
    fake.SetIdleLimitMs(500);
  }
};

// The speed dialog has no row for the radio's news: a new band read while it
// is open leaves it alone, and the entry line follows it once the dialog ends.
TEST_F(InputPathScenario, TheRadioMovedDuringADialogIsFollowedWhenTheEntryLineWaitsAgain) {
  int band_in_dialog = 0;
  int band_after = 0;
  uint64_t followed_at_ms = 0;
  PressExt(key::kAltS);
  fake.RigReads(100, 7'012'500, RigMode::kCw);
  fake.At(300);
  Type("3");
  fake.Do([&] { band_in_dialog = program.setup.Band; });
  Press(key::kDel);
  Type("0");
  Press(key::kEnter);
  fake.Do([&] {
    band_after = program.setup.Band;
    followed_at_ms = fake.NowMs();
  });
  RunOperating();

  EXPECT_EQ(band_in_dialog, 4);
  EXPECT_EQ(program.setup.SpeedIndex, 10) << "the dialog took 30 WpM";
  EXPECT_EQ(band_after, 3);
  EXPECT_EQ(followed_at_ms, 300u);
  EXPECT_EQ(program.setup.Band, 3);
}

}  // namespace
}  // namespace kolvarn
