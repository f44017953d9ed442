/*
 * Rebuilds QSOs from journal events and pairs log lines with them by content. PcsOfFolder locates
 * and reads the journals and hands their texts to PcsOfLogLines, which folds the events into a
 * JournalQsos and asks it for origins. Folding has to be complete before MatchLog runs, and
 * NotInLog relies on the marks MatchLog sets, so it comes last.
 */
#include "station/journal_match.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/files.h"
#include "station/shared_log.h"

namespace kolvarn {
namespace {

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Trailing blanks are dropped so that column padding cannot keep a log line from its QSO. Points,
// Dxcc and Oblast stay out of the key, so a difference there does not break the match.
std::string ContentKey(const Qso& q) {
  return q.Day() + '|' + std::to_string(q.Band) + '|' + std::to_string(q.Mode) + '|' + q.Time + '|' +
         Trimmed(q.Call) + '|' + Trimmed(q.Sent) + '|' + Trimmed(q.Rcvd);
}

}  // namespace

void JournalQsos::Fold(const StationEvent& e) {
  if (e.Kind == EventKind::kQsoAdded) {
    Folded f;
    f.Entry = e.Entry;
    f.Entry.Origin = {e.Station, e.Seq};
    f.Order = qsos_.size();
    // emplace keeps an entry already there, so an adding event folded twice neither undoes an edit
    // nor revives a deleted QSO. Entries are not erased, so the map's size gives each new QSO a
    // higher Order.
    qsos_.emplace(Key{e.Station, e.Seq}, std::move(f));
    return;
  }
  if (e.Kind != EventKind::kQsoEdited && e.Kind != EventKind::kQsoDeleted) return;
  // Target is the Seq of the adding event at the same station; an edit or delete folded before
  // that event finds nothing and is dropped.
  const auto it = qsos_.find({e.Station, e.Target});
  if (it == qsos_.end()) return;
  if (e.Kind == EventKind::kQsoEdited && !it->second.Deleted) {
    // The edit replaces the whole entry, so the origin is saved and put back: it must go on naming
    // the adding event, not the edit.
    const QsoOrigin origin = it->second.Entry.Origin;
    it->second.Entry = e.Entry;
    it->second.Entry.Origin = origin;
  } else if (e.Kind == EventKind::kQsoDeleted) {
    it->second.Deleted = true;
  }
}

std::vector<JournalQsos::Key> JournalQsos::InOrder() const {
  std::vector<std::pair<size_t, Key>> ordered;
  for (const auto& [key, f] : qsos_) {
    if (!f.Deleted) ordered.emplace_back(f.Order, key);
  }
  std::sort(ordered.begin(), ordered.end());
  std::vector<Key> keys;
  keys.reserve(ordered.size());
  for (auto& [order, key] : ordered) keys.push_back(std::move(key));
  return keys;
}

std::vector<std::optional<QsoOrigin>> JournalQsos::MatchLog(const std::vector<Qso>& log) {
  // Latest last in each list, so that equal lines take the earliest first.
  std::unordered_map<std::string, std::vector<Key>> by_content;
  const std::vector<Key> ordered = InOrder();
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    // Walking backwards leaves the earliest QSO at the back, where pop_back takes it: equal QSOs
    // with Order 2 and 5 are stored as 5, 2, and the first such log line gets 2.
    by_content[ContentKey(qsos_[*it].Entry)].push_back(*it);
  }
  std::vector<std::optional<QsoOrigin>> origins(log.size());
  for (size_t i = 0; i < log.size(); ++i) {
    auto found = by_content.find(ContentKey(log[i]));
    if (found == by_content.end() || found->second.empty()) continue;
    Folded& f = qsos_[found->second.back()];
    // A QSO is used up by one line, so with two equal QSOs journalled a third equal line stays
    // nullopt.
    found->second.pop_back();
    f.InLog = true;
    origins[i] = f.Entry.Origin;
  }
  return origins;
}

std::vector<Qso> JournalQsos::NotInLog() const {
  std::vector<Qso> missing;
  for (const Key& key : InOrder()) {
    const Folded& f = qsos_.at(key);
    if (!f.InLog) missing.push_back(f.Entry);
  }
  return missing;
}

}  // namespace kolvarn

namespace kolvarn {

LinePcs PcsOfLogLines(const StationJournals& j, const std::vector<Qso>& log,
                      const std::vector<int>& line_numbers) {
  LinePcs result;
  result.Pc.resize(log.size());
  if (j.OwnName.empty()) return result;
  JournalQsos journals;
  // The own journal gives only this PC's events and the copy only those of others, so an own event
  // that also stands in the copy is not folded from there. Own QSOs come first and so win the
  // first of several equal lines.
  for (const bool own : {true, false}) {
    int number = 0;
    for (const std::string& line : SplitLines(own ? j.OwnText : j.CopyText)) {
      ++number;
      const DecodedEvent d = DecodeEvent(line);
      // Torn lines are the logger's to report; here they hold no QSO.
      if (!d.Event || own != (d.Event->Station == j.OwnName)) continue;
      const std::string foreign = ForeignEventProblem(*d.Event, j.OwnCall, j.Year);
      if (!foreign.empty()) {
        result.JournalWarnings.push_back((own ? j.OwnFile : j.CopyFile) + " line " + std::to_string(number) +
                                         ": an event that " + foreign + ", skipped");
        continue;
      }
      journals.Fold(*d.Event);
    }
  }
  const std::vector<std::optional<QsoOrigin>> origins = journals.MatchLog(log);
  for (size_t i = 0; i < origins.size(); ++i) {
    if (origins[i]) {
      result.Pc[i] = origins[i]->Station;
      continue;
    }
    result.Pc[i] = j.OwnName;
    const int line = i < line_numbers.size() ? line_numbers[i] : 0;
    result.Warnings.push_back("line " + std::to_string(line) + ": no journal holds this QSO, taken as PC " +
                              j.OwnName + "'s");
  }
  return result;
}

QsoPcs PcsOfFolder(const JournalQuery& q, const std::vector<Qso>& log, const std::vector<int>& line_numbers) {
  const std::string& dir = q.Dir;
  const std::string& station_name = q.StationName;
  StationJournals j;
  j.OwnCall = q.OwnCall;
  j.Year = q.Year;
  j.CopyFile = dir + "/" + kStationCopyPath;
  const bool copy = FileExists(j.CopyFile);
  if (station_name.empty() || !StationNameProblem(station_name).empty()) {
    QsoPcs none;
    none.Pc.resize(log.size());
    if (copy) {
      none.JournalWarnings.push_back(dir + "/kolvarn.cfg names no STATION_NAME: the journals beside the log "
                                           "are not read and no QSO is given its PC");
    }
    return none;
  }
  j.OwnName = station_name;
  j.OwnFile = dir + "/" + OwnJournalPath(station_name);
  // Clearing the name makes PcsOfLogLines return blank PCs without warnings. If only the copy
  // exists the name stays, and the own journal counts as empty.
  if (!copy && !FileExists(j.OwnFile)) j.OwnName.clear();
  // A journal that cannot be read (a folder or a device in its place) holds no events here.
  const auto read = [](const std::string& path) {
    try {
      return ReadWholeFile(path).value_or("");
    } catch (const ProgramExit&) {
      return std::string();
    }
  };
  if (!j.OwnName.empty()) {
    j.OwnText = read(j.OwnFile);
    j.CopyText = read(j.CopyFile);
  }
  LinePcs found = PcsOfLogLines(j, log, line_numbers);
  return {std::move(found.Pc), std::move(found.Warnings), std::move(found.JournalWarnings)};
}

}  // namespace kolvarn
