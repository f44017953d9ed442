#include "platform/key_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"

namespace kolvarn {
namespace {

DecodedKey Plain(uint8_t c) {
  DecodedKey d;
  d.count = 1;
  d.codes = {c, 0};
  return d;
}

DecodedKey Extended(uint8_t scan) {
  DecodedKey d;
  d.count = 2;
  d.codes = {0, scan};
  return d;
}

std::vector<uint8_t> Drain(KeyQueue& q) {
  std::vector<uint8_t> out;
  for (uint8_t c = 0; q.Pop(c);) out.push_back(c);
  return out;
}

// Beyond the bound keys are dropped and counted; one Esc more still gets in,
// so Esc reaches the sender however much waits before it.
TEST(KeyQueue, BoundedWithRoomForOneEsc) {
  KeyQueue q;
  for (size_t i = 0; i < KeyQueue::kCapacity; ++i) EXPECT_TRUE(q.Push(Plain('a')));
  EXPECT_FALSE(q.Push(Plain('b')));
  EXPECT_FALSE(q.Push(Extended(key::kF1)));
  EXPECT_TRUE(q.Push(Plain(key::kEsc)));
  EXPECT_FALSE(q.Push(Plain(key::kEsc))) << "the bound holds for Esc too";
  EXPECT_EQ(q.Keys(), KeyQueue::kCapacity + 1);
  EXPECT_EQ(q.TakeDropped(), 3u);
  EXPECT_EQ(q.TakeDropped(), 0u);
  const std::vector<uint8_t> codes = Drain(q);
  ASSERT_EQ(codes.size(), KeyQueue::kCapacity + 1);
  EXPECT_EQ(codes.back(), key::kEsc);
  EXPECT_TRUE(q.Empty());
}

TEST(KeyQueue, ExtendedKeysComeAsZeroThenScanCode) {
  KeyQueue q;
  q.Push(Plain('x'));
  q.Push(Extended(key::kAltX));
  q.Push(DecodedKey{});  // a swallowed sequence queues nothing
  EXPECT_EQ(Drain(q), (std::vector<uint8_t>{'x', 0, key::kAltX}));
}

// Keys typed while the window is too small are forgotten, but an Esc among
// them stays, and half an extended key already read keeps its scan code.
TEST(KeyQueue, KeepOnlyEscLeavesEscAndAHalfReadKey) {
  KeyQueue q;
  q.Push(Extended(key::kF1));
  q.Push(Plain('a'));
  q.Push(Plain(key::kEsc));
  q.Push(Plain('b'));
  uint8_t first = 1;
  ASSERT_TRUE(q.Pop(first));
  EXPECT_EQ(first, 0);
  q.KeepOnlyEsc();
  EXPECT_EQ(Drain(q), (std::vector<uint8_t>{key::kF1, key::kEsc}));
  q.Push(Plain('c'));
  q.KeepOnlyEsc();
  EXPECT_TRUE(q.Empty());
}

}  // namespace
}  // namespace kolvarn
