#include "rules/call_analysis.h"

#include <algorithm>

#include "platform/text.h"
#include "rules/bands.h"
#include "rules/reference_files.h"

namespace kolvarn {

// RAEM, the Krenkel memorial station, has no call-area digit at all; R7 calls
// are issued in the south of the European part although area 7 is Asiatic, so
// the contest station R7AA (Krasnodar) is listed by name.
const std::array<CallException, 2> kCallExceptions = {{
    {"RAEM", "MA"},
    {"R7AA", "KR"},
}};

namespace {

bool IsLetterOrDigit(char c) { return IsDigit(c) || IsLetter(c); }

// Entity of a home-country key beginning with R1 (polar and island areas by the letter).
uint16_t R1Entity(std::string_view key) {
  const char third = key.size() > 2 ? key[2] : '\0';
  switch (third) {
    case 'A': return 1;
    case 'F': return 2;
    case 'M': return 3;
    default: return 6;
  }
}

uint16_t EntityOfCallArea(char digit) {
  switch (digit) {
    case '0': case '7': case '8': case '9': return 4;
    case '2': return 5;
    default: return 6;
  }
}

std::string OblastCell(const ReferenceTables& ref, char digit, char letter) {
  const std::string& row = ref.PrefixOblastMap[static_cast<size_t>(digit - '0')];
  const size_t at = static_cast<size_t>(letter - 'A') * 2;
  if (row.size() < at + 2) return "  ";
  return row.substr(at, 2);
}

bool HomeKeyWith(std::string_view key, std::string_view u_digits) {
  if (key.empty()) return false;
  if (key[0] == 'R') return true;
  if (key[0] != 'U' || key.size() < 2) return false;
  const char c = key[1];
  return u_digits.find(c) != std::string_view::npos || (c >= 'A' && c <= 'I');
}

}  // namespace

std::string ExtractDxccKey(std::string_view call, size_t max_length) {
  const size_t slash = call.find('/');
  // Slash positions counted from 1: a slash within the first four characters is
  // part of a prefix such as F/, not a designator after the call.
  if (slash != std::string_view::npos && slash + 1 >= 5) {
    size_t end = slash + 1;
    while (end < call.size() && IsLetterOrDigit(call[end])) ++end;
    const std::string_view run = call.substr(slash + 1, end - slash - 1);
    if ((run.size() == 2 || run.size() == 3) && run != "QRP") return std::string(run);
  }
  return std::string(call.substr(0, max_length));
}

bool IsHomeKey(std::string_view key) { return HomeKeyWith(key, "01234689"); }
bool IsHomeOwnKey(std::string_view key) { return HomeKeyWith(key, "0123489"); }

void AnalyseHomeCall(const ReferenceTables& ref, std::string_view call, std::string_view key,
                     CallAnalysis& analysis) {
  analysis.IsHome = true;
  if (key.starts_with("R1")) {
    analysis.EntityIndex = R1Entity(key);
    analysis.PredictedOblast = std::string(key.substr(2, 2));
    return;
  }

  // Search range, 0-based [1, last): up to a slash at position 2 or 3, else the whole call.
  size_t last = call.size();
  const size_t slash = call.find('/');
  if (slash == 1 || slash == 2) last = slash;
  size_t digit_at = std::string_view::npos;
  for (size_t i = 1; i < last; ++i) {
    if (IsDigit(call[i])) digit_at = i;
  }
  const char digit = digit_at == std::string_view::npos ? '\0' : call[digit_at];
  analysis.EntityIndex = digit ? EntityOfCallArea(digit) : 6;

  for (const CallException& e : kCallExceptions) {
    if (call.starts_with(e.CallStart)) {
      analysis.PredictedOblast = std::string(e.Oblast);
      return;
    }
  }
  if (!digit || digit_at + 1 >= call.size()) return;
  const char letter = call[digit_at + 1];
  if (!IsLetter(letter)) return;
  const std::string cell = OblastCell(ref, digit, letter);
  analysis.PredictedOblast = cell == "  " ? std::string() : cell;
}

namespace {

// Calls fn(candidate) for each prefix the lookup tries in one entry, in order,
// until fn returns true. Only 78 characters from position 3 are read; each
// prefix counts with 4 characters; the list ends at an empty prefix after the
// first, or where a blank follows a comma (free text such as the entity's name).
template <typename Fn>
bool ForEachCandidate(std::string_view entry, Fn&& fn) {
  if (entry.size() <= 2) return false;
  std::string_view list = entry.substr(2, 78);
  for (;;) {
    const size_t comma = list.find(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view candidate = list.substr(0, std::min<size_t>(comma, 4));
    if (!candidate.empty() && fn(candidate)) return true;
    list.remove_prefix(comma + 1);
    const size_t next = list.find(',');
    if (next == std::string_view::npos || next == 0 || list[0] == ' ') return false;
  }
}

}  // namespace

void IndexDxccTable(ReferenceTables& ref) {
  for (auto& group : ref.DxccIndex) group.clear();
  const int count = ref.DxccCount();
  for (int i = 1; i <= count; ++i) {
    ForEachCandidate(ref.DxccTable[static_cast<size_t>(i)], [&](std::string_view candidate) {
      ReferenceTables::DxccPrefix p{static_cast<uint16_t>(i), static_cast<uint8_t>(candidate.size()), {}};
      std::copy(candidate.begin(), candidate.end(), p.Text.begin());
      ref.DxccIndex[static_cast<uint8_t>(candidate[0])].push_back(p);
      return false;
    });
  }
  ref.DxccIndexedSize = ref.DxccTable.size();
}

uint16_t LookupEntity(const ReferenceTables& ref, std::string_view key) {
  if (key.empty()) return 0;
  if (ref.DxccIndexedSize == ref.DxccTable.size() && !ref.DxccTable.empty()) {
    // Every candidate that can begin the key starts with its first character,
    // and the group keeps table order, so the first hit is the first entity.
    for (const ReferenceTables::DxccPrefix& p : ref.DxccIndex[static_cast<uint8_t>(key[0])]) {
      if (p.Length <= key.size() && std::equal(p.Text.begin(), p.Text.begin() + p.Length, key.begin())) {
        return p.Entity;
      }
    }
    return 0;
  }
  const int count = ref.DxccCount();
  for (int i = 1; i <= count; ++i) {
    const bool hit = ForEachCandidate(ref.DxccTable[static_cast<size_t>(i)],
                                      [&](std::string_view candidate) { return key.starts_with(candidate); });
    if (hit) return static_cast<uint16_t>(i);
  }
  return 0;
}

char ContinentCodeOf(const ReferenceTables& ref, int entity) {
  if (entity < 1 || entity > ref.DxccCount()) return ' ';
  const std::string& entry = ref.DxccTable[static_cast<size_t>(entity)];
  return entry.empty() ? ' ' : entry[0];
}

std::string EntityLabelOf(const ReferenceTables& ref, int entity) {
  if (entity < 1 || entity > ref.DxccCount()) return {};
  const std::string& entry = ref.DxccTable[static_cast<size_t>(entity)];
  if (entry.size() <= 2) return {};
  const std::string_view list = std::string_view(entry).substr(2);
  return std::string(list.substr(0, std::min<size_t>(list.find(','), 4)));
}

void AnalyseCall(ContestState& contest, const ReferenceTables& ref, std::string_view call) {
  if (call.size() < 2) return;
  const std::string key = ExtractDxccKey(call);
  CallAnalysis& a = contest.Analysis;
  if (IsHomeKey(key)) {
    AnalyseHomeCall(ref, call, key, a);
  } else {
    a.IsHome = false;
    a.EntityIndex = LookupEntity(ref, key);
  }
}

void AnalyseOwnCall(ContestState& contest, const ReferenceTables& ref, std::string_view own_call,
                    std::string& sent_number) {
  contest.OwnEntity = 0;
  contest.OwnContinent = '1';
  contest.FixedExchange = false;

  const std::string key = ExtractDxccKey(own_call, 12);
  if (IsHomeOwnKey(key)) {
    contest.FixedExchange = true;
    if (key.starts_with("R1")) {
      contest.OwnEntity = R1Entity(key);
      sent_number = std::string(own_call.substr(std::min<size_t>(2, own_call.size()), 2));
    } else {
      size_t digit_at = 1;
      while (digit_at < key.size() && !IsDigit(key[digit_at])) ++digit_at;
      const char digit = digit_at < key.size() ? key[digit_at] : '\0';
      contest.OwnEntity = digit ? EntityOfCallArea(digit) : 6;
      const bool has_slash = own_call.find('/') != std::string_view::npos;
      if (digit && !has_slash && sent_number.empty() && digit_at + 1 < own_call.size() &&
          IsLetter(own_call[digit_at + 1])) {
        sent_number = OblastCell(ref, digit, own_call[digit_at + 1]);
      }
    }
  } else {
    contest.OwnEntity = LookupEntity(ref, key);
    if (sent_number.empty()) sent_number = "001";
  }
  if (contest.OwnEntity >= 1 && contest.OwnEntity <= ref.DxccCount()) {
    contest.OwnContinent = ContinentCodeOf(ref, contest.OwnEntity);
  }
  if (contest.OwnEntity == 5) contest.OwnEntity = 6;
}

}  // namespace kolvarn
