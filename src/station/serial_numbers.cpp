#include "station/serial_numbers.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "logfile/log_format.h"
#include "platform/files.h"
#include "station/shared_log.h"
#include "station/station_event.h"

namespace kolvarn {
namespace {

// The numbers fit the log's four-character Sent column.
constexpr uint32_t kLargestSerial = 9999;
// A block held is journalled as "held|SEQUENCE|FIRST|LAST": only this PC
// reads it back, to hold the block again after a restart. The counter's
// highest value seen, "seen|SEQUENCE|N", goes beside it.
constexpr std::string_view kHeldMark = "held|";
constexpr std::string_view kSeenMark = "seen|";

std::string JournalPath(const StationSetup& setup) { return LogFileName(setup) + ".nr"; }

std::string StationName(const Program& p) {
  if (p.shared.Active) return p.shared.Name;
  return p.serials.station.empty() ? "PC" : p.serials.station;
}

// The highest number of the sequence that any PC's journal shows, as far as
// the shared log has seen them (0 without one).
uint32_t StationSeen(const Program& p, const std::string& sequence) {
  const auto it = p.shared.SerialsSeen.find(sequence);
  return it == p.shared.SerialsSeen.end() || it->second.empty() ? 0 : *it->second.rbegin();
}

// Tells the counter the floor when it rose: what this PC holds, or any PC's
// journal shows, or the counter was seen at.
void TellFloor(Program& p, const std::string& sequence) {
  SerialSequence& s = p.serials.sequences[sequence];
  const uint32_t floor = std::max({s.highest, StationSeen(p, sequence), s.seen});
  SerialCounter* counter = p.platform.serials;
  if (counter == nullptr || floor <= s.told) return;
  s.told = floor;
  counter->SetFloor(sequence, floor);
}

std::optional<uint32_t> ParseNumber(std::string_view text) {
  uint32_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

std::string SerialText(uint32_t n) { return ZeroFilledNumber(std::to_string(n)); }

// "held|SEQ|FIRST|LAST".
bool ParseHeld(std::string_view line, std::string& sequence, SerialBlock& block) {
  line.remove_prefix(kHeldMark.size());
  const size_t a = line.find('|');
  if (a == std::string_view::npos) return false;
  const size_t b = line.find('|', a + 1);
  if (b == std::string_view::npos) return false;
  const auto first = ParseNumber(line.substr(a + 1, b - a - 1));
  const auto last = ParseNumber(line.substr(b + 1));
  if (!first || !last || *first == 0 || *last < *first || *last > kLargestSerial) return false;
  sequence = std::string(line.substr(0, a));
  if (sequence.size() > 3) return false;
  block = {*first, *last};
  return true;
}

// "seen|SEQ|N".
bool ParseSeen(std::string_view line, std::string& sequence, uint32_t& n) {
  line.remove_prefix(kSeenMark.size());
  const size_t a = line.find('|');
  if (a > 3) return false;  // npos too: no sequence is longer
  const auto value = ParseNumber(line.substr(a + 1));
  if (!value || *value > kLargestSerial) return false;
  sequence = std::string(line.substr(0, a));
  n = *value;
  return true;
}

// The counter was seen higher than this PC knew: on the disk before the next
// number is drawn, so that a restart still raises a counter that lost it.
void NoteCounterSeen(Program& p, const std::string& sequence, uint32_t n) {
  SerialSequence& s = p.serials.sequences[sequence];
  if (n <= std::max(s.seen, s.highest) || n > kLargestSerial) return;
  AppendDurably(p.serials.journal, std::string(kSeenMark) + sequence + '|' + std::to_string(n) + "\n");
  s.seen = n;
  TellFloor(p, sequence);
}

// Into the shared log's journal (and so to the other PCs) when there is one,
// else into the file of our own.
void AppendSerialEvent(Program& p, EventKind kind, const std::string& sequence, uint32_t n) {
  if (p.shared.Active) {
    JournalSerial(p, kind, SerialText(n), sequence);
    return;
  }
  SerialBook& book = p.serials;
  StationEvent e;
  e.Kind = kind;
  e.Station = StationName(p);
  e.Seq = ++book.last_event;
  e.OwnCall = p.setup.OwnCall.substr(0, 12);
  e.Year = p.clock.YearText;
  e.Serial = SerialText(n);
  e.Band = sequence;
  AppendDurably(book.journal, EncodeEvent(e) + "\n");
}

uint32_t Unreserved(const SerialSequence& s) {
  uint32_t n = 0;
  for (const SerialBlock& b : s.held) n += b.last - b.first + 1;
  return n;
}

// Held numbers that another PC's journal shows used are dropped: the
// servers lost writes and handed them out twice; whatever is left is ours.
void DropSeenByOthers(Program& p, SerialSequence& s, const std::string& sequence) {
  const auto it = p.shared.SerialsSeen.find(sequence);
  if (it == p.shared.SerialsSeen.end()) return;
  const std::set<uint32_t>& used = it->second;
  std::vector<SerialBlock> kept;
  for (const SerialBlock& b : s.held) {
    uint32_t from = b.first;
    for (auto n = used.lower_bound(b.first); n != used.end() && *n <= b.last; ++n) {
      if (*n > from) kept.push_back({from, *n - 1});
      from = *n + 1;
    }
    if (from <= b.last) kept.push_back({from, b.last});
  }
  s.held = std::move(kept);
}

// A block joins the held ones, cut to what lies above everything this PC has
// reserved or held: a counter that went back must not hand a number again.
void HoldBlock(Program& p, const std::string& sequence, SerialBlock block) {
  SerialSequence& s = p.serials.sequences[sequence];
  block.first = std::max(block.first, s.highest + 1);
  block.last = std::min(block.last, kLargestSerial);
  if (block.first > block.last) return;
  AppendDurably(p.serials.journal, std::string(kHeldMark) + sequence + '|' + std::to_string(block.first) + '|' +
                                       std::to_string(block.last) + "\n");
  s.held.push_back(block);
  s.highest = block.last;
  DropSeenByOthers(p, s, sequence);
  TellFloor(p, sequence);
}


// Asks for a block when few numbers of the sequence are left. With no counter
// this PC is the only one drawing, and takes the next block itself.
void AskAhead(Program& p, const std::string& sequence) {
  SerialSequence& s = p.serials.sequences[sequence];
  if (Unreserved(s) >= kSerialLowWater || s.highest >= kLargestSerial) return;
  SerialCounter* counter = p.platform.serials;
  if (counter == nullptr) {
    HoldBlock(p, sequence, {s.highest + 1, s.highest + kSerialBlockSize});
    return;
  }
  if (s.requested) return;
  s.requested = true;
  counter->Request(sequence, kSerialBlockSize);
}

bool LogHolds(const Program& p, const std::string& sequence, uint32_t n) {
  const std::string text = SerialText(n);
  for (const Qso& q : p.contest.QsoSummaryList) {
    if (!q.Origin.Station.empty()) continue;
    if (q.Sent.substr(0, q.Sent.find(' ')) != text) continue;
    if (sequence.empty() || sequence == std::to_string(q.Band)) return true;
  }
  return false;
}

}  // namespace

bool SerialsShared(const Program& p) {
  return p.serials.rule != SerialRule::kPc && !p.contest.FixedExchange && p.setup.LoggingMode == kOperating;
}

std::string SerialSequenceFor(const SerialBook& book, int band) {
  return book.rule == SerialRule::kBand ? std::to_string(band) : std::string();
}

void FollowEarlierOwnSerials(Program& p) {
  SerialBook& book = p.serials;
  const uint32_t earlier = p.shared.OwnEarlierSent;
  if (book.rule != SerialRule::kPc || !p.shared.Active || p.contest.FixedExchange) return;
  if (earlier <= book.pc_followed) return;
  book.pc_followed = earlier;
  const auto next = static_cast<uint16_t>(std::min(earlier + 1, kLargestSerial));
  if (p.op.SentSerial >= next) return;
  p.op.SentSerial = next;
  p.setup.SentNumber = SerialText(next);
}

void OpenSerials(Program& p) {
  SerialBook& book = p.serials;
  if (book.rule == SerialRule::kPc) {
    FollowEarlierOwnSerials(p);
    return;
  }
  if (book.journal.empty()) book.journal = JournalPath(p.setup);
  book.sequences.clear();
  book.reserved = 0;
  const std::string me = StationName(p);
  std::map<std::string, std::vector<SerialBlock>> held;
  std::map<std::string, std::set<uint32_t>> open;
  std::map<std::string, uint32_t> used;  // highest number reserved or voided
  std::vector<std::string> lines;
  if (const std::optional<std::string> content = ReadWholeFile(book.journal)) lines = SplitLines(*content);
  // With a shared log our reservations are in its journal.
  if (p.shared.Active) lines.insert(lines.end(), p.shared.Journal.begin(), p.shared.Journal.end());
  std::map<std::string, uint32_t> seen;
  for (const std::string& line : lines) {
    std::string sequence;
    SerialBlock block;
    if (line.starts_with(kHeldMark)) {
      if (ParseHeld(line, sequence, block)) held[sequence].push_back(block);
      continue;
    }
    if (uint32_t n = 0; line.starts_with(kSeenMark)) {
      if (ParseSeen(line, sequence, n)) seen[sequence] = std::max(seen[sequence], n);
      continue;
    }
    // A line cut short by a crash was never used: it is flushed before its
    // number goes out.
    const DecodedEvent decoded = DecodeEvent(line);
    if (!decoded.Event || decoded.Event->Station != me) continue;
    const StationEvent& e = *decoded.Event;
    book.last_event = std::max(book.last_event, e.Seq);
    const auto n = ParseNumber(e.Serial);
    if (!n) continue;
    uint32_t& top = used[e.Band];
    top = std::max(top, *n);
    if (e.Kind == EventKind::kSerialReserved) open[e.Band].insert(*n);
    if (e.Kind == EventKind::kSerialVoided) open[e.Band].erase(*n);
  }
  for (const auto& [sequence, top] : used) book.sequences[sequence].highest = top;
  for (const auto& [sequence, n] : seen) book.sequences[sequence].seen = n;
  for (const auto& [sequence, blocks] : held) {
    SerialSequence& s = book.sequences[sequence];
    const uint32_t top = used[sequence];
    for (SerialBlock b : blocks) {
      s.highest = std::max(s.highest, b.last);
      b.first = std::max(b.first, top + 1);
      if (b.first <= b.last) s.held.push_back(b);
    }
    std::sort(s.held.begin(), s.held.end(), [](SerialBlock x, SerialBlock y) { return x.first < y.first; });
  }
  // Sent (or shown) and then neither logged nor voided: the PC stopped in
  // between. The number may have gone out, so it is never used again.
  for (const auto& [sequence, numbers] : open) {
    for (const uint32_t n : numbers) {
      if (!LogHolds(p, sequence, n)) AppendSerialEvent(p, EventKind::kSerialVoided, sequence, n);
    }
  }
  // The floors go before the counter is opened: its first connect then
  // raises a counter that lost writes past all this PC knows.
  if (SerialCounter* counter = p.platform.serials) {
    for (const auto& [sequence, numbers] : p.shared.SerialsSeen) book.sequences[sequence];
    for (auto& [sequence, s] : book.sequences) {
      DropSeenByOthers(p, s, sequence);
      TellFloor(p, sequence);
    }
    counter->Open(p.setup.OwnCall, p.clock.YearText);
  }
  AskAhead(p, SerialSequenceFor(book, p.setup.Band));
}

bool ServeSerials(Program& p) {
  if (!SerialsShared(p) || p.serials.journal.empty()) return false;
  bool changed = false;
  if (SerialCounter* counter = p.platform.serials) {
    for (const SerialGrant& g : counter->TakeGrants()) {
      p.serials.sequences[g.sequence].requested = false;
      const uint32_t before = NextSerial(p);
      HoldBlock(p, g.sequence, {g.first, g.last});
      changed = changed || NextSerial(p) != before;
    }
    for (const auto& [sequence, n] : counter->TakeSeen()) NoteCounterSeen(p, sequence, n);
  }
  for (const auto& [sequence, seen] : p.shared.SerialsSeen) {
    SerialSequence& s = p.serials.sequences[sequence];
    const uint32_t before = NextSerial(p);
    DropSeenByOthers(p, s, sequence);
    TellFloor(p, sequence);
    changed = changed || NextSerial(p) != before;
  }
  AskAhead(p, SerialSequenceFor(p.serials, p.setup.Band));
  return changed;
}

uint32_t NextSerial(const Program& p) {
  const auto it = p.serials.sequences.find(SerialSequenceFor(p.serials, p.setup.Band));
  if (it == p.serials.sequences.end() || it->second.held.empty()) return 0;
  return it->second.held.front().first;
}

bool ReserveSerial(Program& p) {
  if (!SerialsShared(p)) return true;
  SerialBook& book = p.serials;
  const std::string sequence = SerialSequenceFor(book, p.setup.Band);
  if (book.reserved != 0 && book.reserved_sequence == sequence) return true;
  VoidSerial(p);  // a number of another band's sequence
  ServeSerials(p);
  SerialSequence& s = book.sequences[sequence];
  if (s.held.empty()) {
    ShowSharedSerial(p);
    return false;
  }
  SerialBlock& front = s.held.front();
  const uint32_t n = front.first;
  if (front.first == front.last) {
    s.held.erase(s.held.begin());
  } else {
    ++front.first;
  }
  // On the disk before it can be keyed or shown to the other station.
  AppendSerialEvent(p, EventKind::kSerialReserved, sequence, n);
  book.reserved = n;
  book.reserved_sequence = sequence;
  AskAhead(p, sequence);
  ShowSharedSerial(p);
  return true;
}

void SerialLogged(Program& p) { p.serials.reserved = 0; }

void VoidSerial(Program& p) {
  SerialBook& book = p.serials;
  if (book.reserved == 0) return;
  AppendSerialEvent(p, EventKind::kSerialVoided, book.reserved_sequence, book.reserved);
  book.reserved = 0;
}

void ShowSharedSerial(Program& p) {
  const SerialBook& book = p.serials;
  uint32_t n = NextSerial(p);
  if (book.reserved != 0 && book.reserved_sequence == SerialSequenceFor(book, p.setup.Band)) n = book.reserved;
  p.setup.SentNumber = n == 0 ? std::string(kNoSerialText) : SerialText(n);
}

}  // namespace kolvarn
