// A mode's keys as data: one row per key (or run of keys) with the condition
// under which it acts, its action and the help panel's entry for it. One
// lookup serves every table, so no mode decodes keys by hand.
//
// News comes on the same path (platform/input.h): a row for NewsKey(kind) is
// the mode's handler for that news, and every mode reads its input with
// NextInputFor its table, so a mode hears exactly the news its table has rows
// for. A new kind of news is one row in each table that acts on it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/input.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace kolvarn {

struct Program;

// What an action is given: the key, and the detail its row asks for (where one
// action serves a key in two modes that differ in a detail).
struct KeyPress {
  Key key = 0;
  uint8_t detail = 0;
};

// A table's rows act on a context: the Program for the operating screen's
// modes, or a mode's own state (a time entry, a dialog's text) for the modes
// that keep one while they run.
template <class Context>
using KeyConditionOf = bool (*)(const Context&);
template <class Context>
using KeyActionOf = void (*)(Context&, KeyPress);

template <class Context>
struct KeyBindingOf {
  Key first = 0;
  Key last = 0;                          // the run first..last; last == first for one key
  KeyConditionOf<Context> when = nullptr;  // nullptr: always
  KeyActionOf<Context> act = nullptr;
  std::string_view help = {};            // the help panel's entry naming this key, if any
  uint8_t detail = 0;

  constexpr bool Binds(Key k) const { return k >= first && k <= last; }
};

// A row for one key, and a row for a run of keys.
template <class Context>
constexpr KeyBindingOf<Context> Bind(Key k, std::type_identity_t<KeyConditionOf<Context>> when,
                                     KeyActionOf<Context> act, std::string_view help = {},
                                     uint8_t detail = 0) {
  return {k, k, when, act, help, detail};
}
template <class Context>
constexpr KeyBindingOf<Context> BindRun(Key first, Key last,
                                        std::type_identity_t<KeyConditionOf<Context>> when,
                                        KeyActionOf<Context> act, std::string_view help = {},
                                        uint8_t detail = 0) {
  return {first, last, when, act, help, detail};
}

template <class Context>
using KeyTableOf = std::span<const KeyBindingOf<Context>>;

// The first row that binds the key, whatever its condition: a key whose
// condition does not hold is ignored, not passed on to a later row.
template <class Context>
constexpr const KeyBindingOf<Context>* FindBinding(KeyTableOf<Context> table, Key k) {
  for (const KeyBindingOf<Context>& row : table) {
    if (row.Binds(k)) return &row;
  }
  return nullptr;
}

// Acts on the key as its table says; false when the table has no row for it.
template <class Context>
bool DispatchKeyIn(KeyTableOf<Context> table, Context& c, Key k) {
  const KeyBindingOf<Context>* row = FindBinding(table, k);
  if (row == nullptr) return false;
  if (row->act != nullptr && (row->when == nullptr || row->when(c))) row->act(c, {k, row->detail});
  return true;
}

// The kinds of news a table has rows for.
template <class Context>
constexpr NewsSet NewsOf(KeyTableOf<Context> table) {
  NewsSet news = 0;
  for (const KeyBindingOf<Context>& row : table) {
    for (unsigned kind = 0; kind < static_cast<unsigned>(News::kCount); ++kind) {
      if (row.Binds(NewsKey(static_cast<News>(kind)))) news |= NewsSet{1} << kind;
    }
  }
  return news;
}

// A mode's next input: a key, or news its table has a row for; kNoInput when
// the deadline came first. A table without news rows waits for a key alone.
template <class Context>
Key NextInputFor(Keyboard& keyboard, KeyTableOf<Context> table, uint64_t deadline = kNoDeadline) {
  return keyboard.NextInput(NewsOf(table), deadline);
}

// A table's rows as a check (or a listing) sees them, whatever its context.
struct KeyRowInfo {
  Key first = 0;
  Key last = 0;
  std::string_view help = {};
};
struct ModeKeyRows {
  std::string_view mode;  // "entry line", "setup field" ...
  std::vector<KeyRowInfo> rows;
};
template <class Context>
ModeKeyRows RowsOf(std::string_view mode, KeyTableOf<Context> table) {
  ModeKeyRows out{mode, {}};
  for (const KeyBindingOf<Context>& row : table) out.rows.push_back({row.first, row.last, row.help});
  return out;
}

using KeyCondition = KeyConditionOf<Program>;
using KeyAction = KeyActionOf<Program>;
using KeyBinding = KeyBindingOf<Program>;
using KeyTable = KeyTableOf<Program>;

// An action that needs nothing but the program.
template <void (*F)(Program&)>
void Run(Program& p, KeyPress /*press*/) {
  F(p);
}

}  // namespace kolvarn
