// A mode's keys as data: one row per key (or run of keys) with the condition
// under which it acts, its action and the help panel's entry for it. One
// lookup serves every table, so no mode decodes keys by hand.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/keys.h"

namespace kolvarn {

struct Program;

// What an action is given: the key, and the detail its row asks for (where one
// action serves a key in two modes that differ in a detail).
struct KeyPress {
  Key key = 0;
  uint8_t detail = 0;
};

using KeyCondition = bool (*)(const Program&);
using KeyAction = void (*)(Program&, KeyPress);

struct KeyBinding {
  Key first = 0;
  Key last = 0;                    // the run first..last; last == first for one key
  KeyCondition when = nullptr;     // nullptr: always
  KeyAction act = nullptr;
  std::string_view help = {};      // the help panel's entry naming this key, if any
  uint8_t detail = 0;

  constexpr bool Binds(Key k) const { return k >= first && k <= last; }
};

// A row for one key, and a row for a run of keys.
constexpr KeyBinding Bind(Key k, KeyCondition when, KeyAction act, std::string_view help = {},
                          uint8_t detail = 0) {
  return {k, k, when, act, help, detail};
}
constexpr KeyBinding BindRun(Key first, Key last, KeyCondition when, KeyAction act,
                             std::string_view help = {}, uint8_t detail = 0) {
  return {first, last, when, act, help, detail};
}

using KeyTable = std::span<const KeyBinding>;

// The first row that binds the key, whatever its condition: a key whose
// condition does not hold is ignored, not passed on to a later row.
constexpr const KeyBinding* FindBinding(KeyTable table, Key k) {
  for (const KeyBinding& row : table) {
    if (row.Binds(k)) return &row;
  }
  return nullptr;
}

// Acts on the key as its table says; false when the table has no row for it.
inline bool DispatchKeyIn(KeyTable table, Program& p, Key k) {
  const KeyBinding* row = FindBinding(table, k);
  if (row == nullptr) return false;
  if (row->act != nullptr && (row->when == nullptr || row->when(p))) row->act(p, {k, row->detail});
  return true;
}

// An action that needs nothing but the program.
template <void (*F)(Program&)>
void Run(Program& p, KeyPress /*press*/) {
  F(p);
}

}  // namespace kolvarn
