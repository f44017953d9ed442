// Which journalled QSO each line of a log file is. The log's lines carry no
// ids, so a line is known by what it says (score columns aside); equal lines
// are taken in the order they were logged. Used by the logger at start-up and
// by kolvarn-export, so both see the same PC behind every line.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/qso.h"
#include "station/station_event.h"

namespace kolvarn {

// The QSOs of the station's journals as their events leave them.
class JournalQsos {
 public:
  // A QSO logged, edited or deleted; serial numbers are no QSOs.
  void Fold(const StationEvent& e);
  // For each log line, the origin of the journalled QSO it is (nullopt:
  // none); the QSOs found are marked as in the log.
  std::vector<std::optional<QsoOrigin>> MatchLog(const std::vector<Qso>& log);
  // The journalled QSOs neither deleted nor found in the log, in logged order.
  std::vector<Qso> NotInLog() const;

 private:
  using Key = std::pair<std::string, uint64_t>;
  struct Folded {
    Qso Entry;
    bool Deleted = false;
    bool InLog = false;
    size_t Order = 0;  // when it was logged, among all the folded QSOs
  };
  std::vector<Key> InOrder() const;
  std::map<Key, Folded> qsos_;
};

}  // namespace kolvarn

namespace kolvarn {

// The PCs behind a log's lines, for kolvarn-export: own_journal and copy are
// the texts of this PC's journal (own_name's) and of the copy of the other
// PCs' events. A line no journal holds was logged here before the station
// was set up, as the logger takes it at start-up: it is own_name's, with a
// warning. No journal at all: no PCs.
struct LinePcs {
  std::vector<std::string> Pc;  // by line
  std::vector<std::string> Warnings;
};
LinePcs PcsOfLogLines(const std::string& own_name, const std::string& own_journal, const std::string& copy,
                      const std::vector<Qso>& log, const std::vector<int>& line_numbers);

}  // namespace kolvarn
