#include "station/shared_log.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "logfile/qso_log.h"
#include "logfile/replay.h"
#include "platform/files.h"
#include "platform/text.h"
#include "station/journal_match.h"

namespace kolvarn {
namespace {

std::string CallWord(std::string_view call) {
  return std::string(call.substr(0, std::min(call.find(' '), call.size())));
}

StationLink* Link(const Program& p) { return p.shared.Active ? p.platform.station : nullptr; }

void Notice(Program& p, const std::string& text) { p.shared.Notices.push_back(Printable(text)); }

void Skip(Program& p, const std::string& what, const std::string& why) {
  ++p.shared.Skipped;
  p.shared.LastSkipped = Printable(what + " " + why);
  Notice(p, "Station: skipped " + p.shared.LastSkipped);
}

// Hands the link what it has not had yet, in order, as far as its queue takes.
void PumpJournal(Program& p) {
  StationLink* link = Link(p);
  if (!link) return;
  SharedLogState& s = p.shared;
  while (s.PublishFrom < s.Journal.size()) {
    if (!link->Publish(EventId(s.Name, s.JournalSeqs[s.PublishFrom]), s.Journal[s.PublishFrom])) break;
    ++s.PublishFrom;
  }
}

void KeepInJournal(SharedLogState& s, const StationEvent& e, std::string line) {
  s.Journal.push_back(std::move(line));
  s.JournalSeqs.push_back(e.Seq);
  s.NextSeq = std::max(s.NextSeq, e.Seq + 1);
  s.Applied.insert(e.Id());
}

void NoteSerial(SharedLogState& s, const StationEvent& e) {
  if (e.Kind != EventKind::kSerialReserved && e.Kind != EventKind::kSerialVoided) return;
  uint32_t n = 0;
  for (const char c : e.Serial) n = n * 10 + static_cast<uint32_t>(c - '0');
  s.SerialsSeen[e.Band].insert(n);
}

// A QSO event of an earlier run of this PC: its number is never sent again
// under the per-PC rule.
void NoteEarlierSent(SharedLogState& s, const StationEvent& e) {
  if (e.Kind != EventKind::kQsoAdded && e.Kind != EventKind::kQsoEdited) return;
  uint32_t n = 0;
  size_t digits = 0;
  for (; digits < e.Entry.Sent.size() && digits < 4 && IsDigit(e.Entry.Sent[digits]); ++digits) {
    n = n * 10 + static_cast<uint32_t>(e.Entry.Sent[digits] - '0');
  }
  if (digits > 0) s.OwnEarlierSent = std::max(s.OwnEarlierSent, n);
}

void Journal(Program& p, StationEvent e) {
  SharedLogState& s = p.shared;
  if (!s.Active) return;
  e.Station = s.Name;
  e.Seq = s.NextSeq;
  e.OwnCall = s.OwnCall;
  e.Year = s.Year;
  std::string line = EncodeEvent(e);
  AppendDurably(s.JournalPath, line + "\n");
  KeepInJournal(s, e, std::move(line));
  PumpJournal(p);
}

// The events of a journal file, checked; a line that fails (a torn last line
// after a crash, a hand edit) is reported and skipped.
std::vector<StationEvent> ReadJournal(Program& p, const std::string& path) {
  std::vector<StationEvent> events;
  const std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return events;
  int number = 0;
  for (const std::string& line : SplitLines(*text)) {
    ++number;
    if (line.empty()) continue;
    DecodedEvent d = DecodeEvent(line);
    if (!d.Event) {
      Skip(p, path + " line " + std::to_string(number), d.Problem);
      continue;
    }
    events.push_back(std::move(*d.Event));
  }
  return events;
}

// Why an event is not this station's, empty when it is.
std::string Foreign(const SharedLogState& s, const StationEvent& e) {
  return ForeignEventProblem(e, s.OwnCall, s.Year);
}

std::optional<size_t> ListedIndex(const ContestState& c, const std::string& station, uint64_t id) {
  const QsoOrigin origin{station, id};
  for (size_t i = c.QsoSummaryList.size(); i-- > 0;) {
    if (c.QsoSummaryList[i].Origin == origin) return i;
  }
  return std::nullopt;
}

// Another PC's QSO enters the log as a typed one would, and counts in the
// rate when it was logged in the minute the clock shows.
void LogOthersQso(Program& p, Qso q) {
  if (p.setup.LoggingMode == kOperating && p.clock.ShownMinute < 60 &&
      q.Time == p.clock.HourText + ":" + p.clock.MinuteText) {
    uint8_t& slot = p.contest.MinuteQsoCounts[static_cast<size_t>(p.clock.ShownMinute % 10 + 1)];
    if (slot < 255) ++slot;
  }
  const CallAnalysis analysis = AnalyseReplayedCall(p.ref, CallWord(q.Call));
  AddQso(p, std::move(q), analysis);
}

// Days since 1970-01-01 of a civil date.
int64_t DaysFromCivil(int year, int month, int day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::string OwnJournalPath(const std::string& name) { return "kolvarn-" + name + ".jrn"; }

void OpenSharedLog(Program& p) {
  StationLink* link = p.platform.station;
  if (!link) return;
  SharedLogState& s = p.shared;
  s = SharedLogState{};
  s.Active = true;
  s.Name = link->Name();
  s.OwnCall = p.setup.OwnCall;
  s.Year = p.clock.YearText;
  s.JournalPath = OwnJournalPath(s.Name);
  s.CopyPath = kStationCopyPath;

  JournalQsos folded;
  for (const StationEvent& e : ReadJournal(p, s.JournalPath)) {
    if (e.Station != s.Name) {
      Skip(p, "journal event " + e.Id(), "is not this PC's");
    } else if (const std::string why = Foreign(s, e); !why.empty()) {
      Skip(p, "journal event " + e.Id(), why);
    } else if (!s.Applied.contains(e.Id())) {
      KeepInJournal(s, e, EncodeEvent(e));
      NoteSerial(s, e);
      NoteEarlierSent(s, e);
      folded.Fold(e);
    }
  }
  for (const StationEvent& e : ReadJournal(p, s.CopyPath)) {
    if (e.Station == s.Name || !Foreign(s, e).empty() || s.Applied.contains(e.Id())) continue;
    s.Applied.insert(e.Id());
    NoteSerial(s, e);
    folded.Fold(e);
  }
  // Only what the link says is missing is offered again, at its connect.
  s.PublishFrom = s.Journal.size();

  // The log's lines are the journals' QSOs, matched by what they say.
  ContestState& c = p.contest;
  const std::vector<std::optional<QsoOrigin>> origins = folded.MatchLog(c.QsoSummaryList);
  std::vector<size_t> unjournalled;
  for (size_t i = 0; i < origins.size(); ++i) {
    if (!origins[i]) {
      unjournalled.push_back(i);
      continue;
    }
    Qso q = c.QsoSummaryList[i];
    q.Origin = *origins[i];
    ReplaceListedQso(c, i, q);
  }
  // Our QSOs logged while the journal was not kept (before the station was
  // set up) are shared from now on.
  for (size_t i : unjournalled) {
    Qso q = c.QsoSummaryList[i];
    q.Origin = {s.Name, s.NextSeq};
    ReplaceListedQso(c, i, q);
    StationEvent e;
    e.Kind = EventKind::kQsoAdded;
    e.Entry = q;
    NoteEarlierSent(s, e);
    Journal(p, e);
  }
  // QSOs of the journals the log lacks (it crashed between the two, or lost lines).
  for (Qso& q : folded.NotInLog()) LogOthersQso(p, std::move(q));
  s.CatchingUp = s.Journal.empty() && c.QsoSummaryList.empty();
}

bool SharedLogWantsCatchUp(const Program& p) { return p.shared.Active && p.shared.CatchingUp; }

bool SharedLogCaughtUp(Program& p) {
  StationLink* link = Link(p);
  if (!link || !p.shared.CatchingUp) return true;
  const StationLinkState state = link->State();
  if (state.kind == StationLinkState::Kind::kRefused) {
    SkipCatchUp(p);
  } else if (state.connects > 0 && state.caught_up && !p.shared.MoreWaiting) {
    p.shared.CatchingUp = false;
  }
  return !p.shared.CatchingUp;
}

void SkipCatchUp(Program& p) {
  SharedLogState& s = p.shared;
  s.CatchingUp = false;
  // Seconds since 2020 times a thousand: above any number an earlier run
  // used unless it journalled a thousand events a second.
  const DateTime t = p.platform.clock.NowUtc();
  const int64_t days = DaysFromCivil(t.year, t.month, t.day) - DaysFromCivil(2020, 1, 1);
  const int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  if (seconds > 0) s.NextSeq = std::max(s.NextSeq, static_cast<uint64_t>(seconds) * 1000);
}

QsoOrigin NextOwnOrigin(const Program& p) {
  if (!p.shared.Active) return {};
  return {p.shared.Name, p.shared.NextSeq};
}

void JournalQsoLogged(Program& p, const Qso& qso) {
  SharedLogState& s = p.shared;
  // Another event journalled since the QSO got its origin (a serial number
  // reserved as it was logged) took that number: the QSO takes the next.
  if (qso.Origin.Station == s.Name && qso.Origin.Id != s.NextSeq) {
    if (const std::optional<size_t> at = ListedIndex(p.contest, s.Name, qso.Origin.Id)) {
      Qso moved = p.contest.QsoSummaryList[*at];
      moved.Origin.Id = s.NextSeq;
      ReplaceListedQso(p.contest, *at, moved);
    }
  }
  StationEvent e;
  e.Kind = EventKind::kQsoAdded;
  e.Entry = qso;
  Journal(p, e);
}

void JournalSerial(Program& p, EventKind kind, const std::string& serial, const std::string& sequence) {
  StationEvent e;
  e.Kind = kind;
  e.Serial = serial;
  e.Band = sequence;
  NoteSerial(p.shared, e);
  Journal(p, e);
}

void JournalQsoEdited(Program& p, const Qso& qso) {
  if (qso.Origin.Station != p.shared.Name) return;
  StationEvent e;
  e.Kind = EventKind::kQsoEdited;
  e.Target = qso.Origin.Id;
  e.Entry = qso;
  Journal(p, e);
}

void JournalQsoDeleted(Program& p, const Qso& qso) {
  if (qso.Origin.Station != p.shared.Name) return;
  StationEvent e;
  e.Kind = EventKind::kQsoDeleted;
  e.Target = qso.Origin.Id;
  Journal(p, e);
}

std::string RefuseChangeOfOthersQso(const Program& p, const Qso& qso) {
  if (!p.shared.Active || qso.Origin.Station.empty() || qso.Origin.Station == p.shared.Name) return {};
  return "a QSO of PC " + qso.Origin.Station + ": change it there";
}

bool ApplyStationEvents(Program& p, const std::vector<StationDelivery>& deliveries) {
  SharedLogState& s = p.shared;
  std::vector<StationEvent> fresh;
  std::string copy_lines;
  std::string own_lines;
  for (const StationDelivery& d : deliveries) {
    DecodedEvent decoded = DecodeEvent(d.text);
    if (!decoded.Event) {
      Skip(p, "an event of PC " + d.station.substr(0, kMaxStationName), decoded.Problem);
      continue;
    }
    StationEvent& e = *decoded.Event;
    if (e.Station != d.station) {
      Skip(p, "event " + e.Id(), "came from PC " + d.station.substr(0, kMaxStationName));
      continue;
    }
    if (const std::string why = Foreign(s, e); !why.empty()) {
      Skip(p, "event " + e.Id(), why);
      continue;
    }
    if (s.Applied.contains(e.Id())) continue;
    NoteSerial(s, e);
    std::string line = EncodeEvent(e);
    if (e.Station == s.Name) {
      // Ours from an earlier run whose journal is gone: ours again.
      own_lines += line + "\n";
      KeepInJournal(s, e, std::move(line));
      NoteEarlierSent(s, e);
    } else {
      copy_lines += line + "\n";
      s.Applied.insert(e.Id());
    }
    fresh.push_back(std::move(e));
  }
  // On disk before the log changes: a crash between the two is mended at the
  // next start, which logs what the log lacks.
  if (!own_lines.empty()) AppendDurably(s.JournalPath, own_lines);
  if (!copy_lines.empty()) AppendDurably(s.CopyPath, copy_lines);

  ContestState& c = p.contest;
  bool changed = false;
  bool rewrite = false;
  // QSOs in the file only (the list was full) would be lost by a rewrite from the list.
  const bool rewritable = QsosOutsideSummaryList(c) == 0;
  for (const StationEvent& e : fresh) {
    if (e.Kind == EventKind::kQsoAdded) {
      Qso q = e.Entry;
      q.Origin = {e.Station, e.Seq};
      LogOthersQso(p, std::move(q));
      changed = true;
      continue;
    }
    if (e.Kind != EventKind::kQsoEdited && e.Kind != EventKind::kQsoDeleted) continue;
    const std::optional<size_t> at = ListedIndex(c, e.Station, e.Target);
    if (!at) {
      Skip(p, "event " + e.Id(), "changes a QSO this log does not list");
      continue;
    }
    if (!rewritable) {
      Skip(p, "event " + e.Id(), "changes a QSO, but the log is too long to be rewritten");
      continue;
    }
    if (e.Kind == EventKind::kQsoEdited) {
      Qso q = e.Entry;
      q.Origin = c.QsoSummaryList[*at].Origin;
      ReplaceListedQso(c, *at, q);
    } else {
      EraseListedQso(c, *at);
    }
    rewrite = true;
  }
  if (rewrite) {
    ReplaceLogFiles(p, RewriteLogContent(p));
    changed = true;
  }
  return changed;
}

SharedLogNews ServeSharedLog(Program& p, size_t most) {
  SharedLogNews news;
  StationLink* link = Link(p);
  if (!link) return news;
  SharedLogState& s = p.shared;
  const uint32_t serial = link->Serial();
  if (serial != s.LinkSerial) {
    s.LinkSerial = serial;
    const StationLinkState state = link->State();
    if (state.own_known && state.connects != s.RefilledConnect) {
      // What the stream lacks of ours is offered again, from its last one on.
      s.RefilledConnect = state.connects;
      std::string station;
      uint64_t last = 0;
      if (!SplitEventId(state.own_last_id, station, last) || station != s.Name) last = 0;
      size_t from = 0;
      while (from < s.JournalSeqs.size() && s.JournalSeqs[from] <= last) ++from;
      s.PublishFrom = std::min(s.PublishFrom, from);
      if (last > 0 && from == s.JournalSeqs.size() && (s.JournalSeqs.empty() || last > s.JournalSeqs.back())) {
        s.NextSeq = std::max(s.NextSeq, last + 1);
      }
    }
    const std::string text = SharedLogStateText(p);
    if (text != s.ShownState) {
      s.ShownState = text;
      news.StateChanged = true;
    }
  }
  PumpJournal(p);
  const std::vector<StationDelivery> deliveries = link->TakeDelivered(most);
  s.MoreWaiting = deliveries.size() >= most;
  if (!deliveries.empty() && ApplyStationEvents(p, deliveries)) news.LogChanged = true;
  return news;
}

bool SharedLogRefused(const Program& p) {
  StationLink* link = Link(p);
  return link != nullptr && link->State().kind == StationLinkState::Kind::kRefused;
}

std::string SharedLogStateText(const Program& p) {
  StationLink* link = Link(p);
  if (!link) return {};
  const StationLinkState state = link->State();
  const std::string& name = p.shared.Name;
  switch (state.kind) {
    case StationLinkState::Kind::kConnecting:
      return "Station: connecting as " + name;
    case StationLinkState::Kind::kOnline:
      return "Station: sharing the log as " + name;
    case StationLinkState::Kind::kDown:
      return Printable("Station: no server answers (" + state.detail + "); logging on alone");
    case StationLinkState::Kind::kRefused:
      return Printable("Station: refused: " + state.detail + "; logging alone");
  }
  return {};
}

}  // namespace kolvarn
