// One input path: what a mode waits for is a key or news, as one Key value.
//
// News is word from another part of the program that something changed while
// the keyboard was waited on (the radio has a new reading). It comes on the
// same path as keys, as NewsKey(kind), so a mode's key table gives it a row
// like any key, and a mode without that row never sees it (its wait does not
// even end for it).
//
// Adding a kind of news (say, records from another PC):
//   1. a value in News below, before kCount;
//   2. the source notes it: Linux, from any thread: NoteNews(News::kX) in
//      platform/linux/signals.h (it wakes the main thread's wait); the fake
//      platform: FakePlatform::NoteNewsAt;
//   3. a row Bind(NewsKey(News::kX), when, action) in the table of every mode
//      that acts on it (model/key_table.h); NextInputFor then ends that mode's
//      wait for it.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace kolvarn {

enum class News : uint8_t {
  kRadio,    // the radio's reading changed (rig.h: Rig::Latest)
  kStation,  // the station's link has events or a new state (station_link.h)
  kVoice,    // a recorded message has been played out or stopped (voice.h)
  kCount
};

// A set of kinds of news, one bit each.
using NewsSet = uint32_t;
constexpr NewsSet NewsBit(News n) { return NewsSet{1} << static_cast<unsigned>(n); }
inline constexpr NewsSet kAllNews = (NewsSet{1} << static_cast<unsigned>(News::kCount)) - 1;

// News on the key path: above every key code (keys.h), so no key row binds it.
inline constexpr Key kNewsInput = 0x200;
constexpr Key NewsKey(News n) { return static_cast<Key>(kNewsInput | static_cast<Key>(n)); }
constexpr bool IsNews(Key k) { return k >= kNewsInput; }
constexpr News NewsOfInput(Key k) { return static_cast<News>(k & 0xFF); }

// What a wait with a deadline returns when the deadline came first (no key is 0).
inline constexpr Key kNoInput = 0;
inline constexpr uint64_t kNoDeadline = UINT64_MAX;

}  // namespace kolvarn
