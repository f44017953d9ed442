// The operating screen's key tables against each other and against the help
// panel: one action per key, and every help entry names keys that its rows bind.
#include "core/key_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/help_panel.h"
#include "platform/input.h"
#include "platform/keys.h"

namespace kolvarn {
namespace {

struct NamedTable {
  const char* name;
  KeyTable table;
};

std::vector<NamedTable> Tables() {
  return {{"entry line", EntryLineKeys()},
          {"sending", SendingKeys()},
          {"auto-CQ pause", AutoCqPauseKeys()},
          {"keyboard sender", KeyboardSenderKeys()}};
}

// Every key a row binds.
std::vector<Key> KeysOf(const KeyBinding& row) {
  std::vector<Key> keys;
  for (unsigned k = row.first; k <= row.last; ++k) keys.push_back(static_cast<Key>(k));
  return keys;
}

// The names the help panel gives keys, for the keys that have help.
std::string NameOf(Key k) {
  static const std::map<Key, std::string> kSpecial = {
      {key::kCtrlC, "Ctrl+C"}, {key::kCtrlS, "Ctrl+S"}, {key::kCtrlT, "Ctrl+T"},
      {key::kCtrlW, "Ctrl+W"}, {key::kCtrlEnter, "Ctrl+Enter"}, {key::kEsc, "Esc"},
      {Ext(key::kShiftTab), "Shift+Tab"}, {Ext(key::kCtrlIns), "Ctrl+Ins"},
      {Ext(key::kCtrlF1), "Ctrl+F1"}, {Ext(key::kCtrlF2), "Ctrl+F2"},
      {Ext(key::kAltF1), "Alt+F1"}, {Ext(key::kAltF2), "Alt+F2"}, {Ext(key::kAltF9), "Alt+F9"},
      {Ext(key::kAltF10), "Alt+F10"}, {Ext(key::kAltIns), "Alt+Ins"},
      {Ext(key::kAltPgUp), "Alt+PgUp"}, {Ext(key::kAltPgDn), "Alt+PgDwn"},
      {Ext(key::kUp), "\x18"}, {Ext(key::kDown), "\x19"}, {Ext(key::kIns), "Ins"},
      {Ext(key::kF11), "F11"}, {Ext(key::kF12), "F12"},
  };
  if (const auto it = kSpecial.find(k); it != kSpecial.end()) return it->second;
  if (!IsExtended(k)) return std::string(1, static_cast<char>(k));
  const uint8_t scan = static_cast<uint8_t>(k);
  // The letter rows of the PC keyboard, by scan code.
  for (const auto& [first, letters] : {std::pair<uint8_t, std::string_view>{16, "QWERTYUIOP"},
                                       {30, "ASDFGHJKL"}, {44, "ZXCVBNM"}}) {
    if (scan >= first && scan < first + letters.size()) {
      return std::string("Alt+") + letters[scan - first];
    }
  }
  if (scan >= key::kAlt1 && scan <= key::kAlt9) return "Alt+" + std::to_string(scan - key::kAlt1 + 1);
  if (scan == key::kAlt0) return "Alt+0";
  if (scan >= key::kF1 && scan <= key::kF10) return "F" + std::to_string(scan - key::kF1 + 1);
  return "?";
}

// The key names a help entry gives: "Alt+B/V" is Alt+B and Alt+V, "F1-F10" the
// ten of them, " \x18 \x19" Up and Down.
std::set<std::string> NamesIn(std::string_view entry) {
  const size_t start = entry.find_first_not_of(' ');
  std::string_view rest = entry.substr(start);
  std::string_view token = rest.substr(0, rest.find(' '));
  std::set<std::string> names;
  if (token == "\x18") return {"\x18", "\x19"};
  if (const size_t dash = token.find('-'); dash != std::string_view::npos && dash > 0) {
    const int from = std::stoi(std::string(token.substr(1, dash - 1)));
    const int to = std::stoi(std::string(token.substr(dash + 2)));
    for (int f = from; f <= to; ++f) names.insert("F" + std::to_string(f));
    return names;
  }
  if (const size_t slash = token.find('/'); slash != std::string_view::npos) {
    // "Alt+X/Q" is Alt+X and Alt+Q; "+/=" is "+" and "=".
    const size_t plus = token.find('+');
    const std::string_view modifier =
        plus != std::string_view::npos && plus > 0 && plus < slash ? token.substr(0, plus + 1) : std::string_view();
    names.insert(std::string(token.substr(0, slash)));
    names.insert(std::string(modifier) + std::string(token.substr(slash + 1)));
    return names;
  }
  names.insert(std::string(token));
  return names;
}

// A line that goes on the entry before it ("(only in WriteLog mode)").
bool ContinuesTheEntryBefore(std::string_view line) {
  const char first = line[line.find_first_not_of(' ')];
  return first == '(' || (first >= 'a' && first <= 'z');
}

TEST(KeyTables, AKeyHasOneRowPerTable) {
  for (const NamedTable& t : Tables()) {
    std::set<Key> seen;
    for (const KeyBinding& row : t.table) {
      for (const Key k : KeysOf(row)) {
        EXPECT_TRUE(seen.insert(k).second) << t.name << ": key " << k << " has a second row";
      }
    }
  }
}

TEST(KeyTables, AKeyOfBothTablesIsOneAction) {
  const KeyTable entry = EntryLineKeys();
  for (const KeyBinding& sending : SendingKeys()) {
    for (const Key k : KeysOf(sending)) {
      const KeyBinding* at_entry = FindBinding(entry, k);
      if (at_entry == nullptr) continue;
      EXPECT_EQ(at_entry->act, sending.act) << "key " << k << " is two actions";
    }
  }
}

// Every page's entries, the station's fourth page too.
std::vector<std::string_view> HelpEntries() {
  std::vector<std::string_view> all(kHelpEntries.begin(), kHelpEntries.end());
  all.insert(all.end(), kStationHelpEntries.begin(), kStationHelpEntries.end());
  return all;
}

TEST(KeyTables, EveryHelpEntryNamesTheKeysOfItsRows) {
  const std::vector<std::string_view> entries = HelpEntries();
  std::map<std::string_view, std::set<std::string>> bound;  // help entry -> names of its rows' keys
  for (const NamedTable& t : Tables()) {
    for (const KeyBinding& row : t.table) {
      if (row.help.empty()) continue;
      EXPECT_NE(std::find(entries.begin(), entries.end(), row.help), entries.end())
          << t.name << ": \"" << row.help << "\" is not on the help panel";
      const std::set<std::string> named = NamesIn(row.help);
      for (const Key k : KeysOf(row)) {
        EXPECT_TRUE(named.count(NameOf(k)) == 1)
            << t.name << ": \"" << row.help << "\" does not name " << NameOf(k);
        bound[row.help].insert(NameOf(k));
      }
    }
  }
  for (const std::string_view entry : entries) {
    if (ContinuesTheEntryBefore(entry)) continue;
    EXPECT_EQ(bound[entry], NamesIn(entry)) << "\"" << entry << "\": keys without a row";
  }
}

// Every mode's table, not only the operating screen's: a key has one row, and
// news has a row only in the entry line's table (elsewhere the radio's reading
// waits for the entry line, and no mode is woken for news it does not take).
TEST(KeyTables, EveryModeHasOneRowPerKeyAndTakesOnlyItsNews) {
  const std::vector<ModeKeyRows> all = AllModeKeyTables();
  std::set<std::string_view> modes;
  for (const ModeKeyRows& t : all) {
    EXPECT_TRUE(modes.insert(t.mode).second) << t.mode << " is listed twice";
    EXPECT_FALSE(t.rows.empty()) << t.mode;
    std::set<Key> seen;
    for (const KeyRowInfo& row : t.rows) {
      ASSERT_LE(row.first, row.last) << t.mode;
      for (unsigned k = row.first; k <= row.last; ++k) {
        EXPECT_TRUE(seen.insert(static_cast<Key>(k)).second) << t.mode << ": key " << k << " has a second row";
      }
    }
    const bool radio = seen.count(NewsKey(News::kRadio)) == 1;
    EXPECT_EQ(radio, t.mode == "entry line") << t.mode;
  }
  for (const std::string_view mode :
       {"entry line", "sending", "auto-CQ pause", "keyboard sender", "date prompt", "hour and minute entry",
        "dialog: CW speed", "CW message editor", "log editor", "setup text field", "setup pick list",
        "log not found prompt", "sent number prompt", "talk editor", "talk history"}) {
    EXPECT_EQ(modes.count(mode), 1u) << mode << " has no table";
  }
}

// A prompt's own key line ("Y or Enter: start a new log") names exactly the
// keys of the rows that carry it.
TEST(KeyTables, APromptsKeyEntriesNameTheKeysOfTheirRows) {
  const auto name = [](Key k) -> std::string {
    if (k == key::kEnter) return "Enter";
    if (k == key::kEsc) return "Esc";
    return IsExtended(k) || k < ' ' ? "?" : std::string(1, static_cast<char>(k));
  };
  for (const ModeKeyRows& t : AllModeKeyTables()) {
    const bool help_panel = t.mode == "entry line" || t.mode == "sending" || t.mode == "auto-CQ pause" ||
                            t.mode == "keyboard sender";
    if (help_panel) continue;  // checked against the help panel above
    std::map<std::string_view, std::set<std::string>> bound;
    for (const KeyRowInfo& row : t.rows) {
      if (row.help.empty()) continue;
      for (unsigned k = row.first; k <= row.last; ++k) bound[row.help].insert(name(static_cast<Key>(k)));
    }
    for (const auto& [entry, keys] : bound) {
      const std::string_view names = entry.substr(0, entry.find(':'));
      std::set<std::string> named;
      for (size_t at = 0; at <= names.size();) {
        const size_t next = std::min(names.find(" or ", at), names.size());
        named.insert(std::string(names.substr(at, next - at)));
        at = next + 4;
      }
      EXPECT_EQ(keys, named) << t.mode << ": \"" << entry << "\"";
    }
  }
  const std::vector<ModeKeyRows> all = AllModeKeyTables();
  const auto prompt = std::find_if(all.begin(), all.end(),
                                   [](const ModeKeyRows& t) { return t.mode == "log not found prompt"; });
  ASSERT_NE(prompt, all.end());
  std::set<std::string_view> entries;
  for (const KeyRowInfo& row : prompt->rows) {
    if (!row.help.empty()) entries.insert(row.help);
  }
  EXPECT_EQ(entries, (std::set<std::string_view>{"Y or Enter: start a new log", "Esc: type the call again"}));
}

}  // namespace
}  // namespace kolvarn
