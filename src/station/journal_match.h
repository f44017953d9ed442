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

#include "logfile/export_command.h"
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

// The journals of a station's PC as kolvarn-export reads them: this PC's
// name, the station's call and the contest's year the log is of, and the
// texts of this PC's journal and of the copy of the other PCs' events with
// the names their warnings give them.
struct StationJournals {
  std::string OwnName;
  std::string OwnCall;
  std::string Year;
  std::string OwnFile;
  std::string OwnText;
  std::string CopyFile;
  std::string CopyText;
};

// The PCs behind a log's lines. An event of another station or contest is
// skipped with a warning naming its journal and line. A log line no journal
// holds was logged here before the station was set up, as the logger takes
// it at start-up: it is this PC's, with a warning. No name: no PCs.
struct LinePcs {
  std::vector<std::string> Pc;  // by line
  std::vector<std::string> Warnings;
  std::vector<std::string> JournalWarnings;
};
LinePcs PcsOfLogLines(const StationJournals& journals, const std::vector<Qso>& log,
                      const std::vector<int>& line_numbers);

// kolvarn-export's finder: the same from the journals in the log's folder.
// This PC's is the one of the station name kolvarn.cfg gives (other PCs'
// journals may lie there too, copied from elsewhere). A folder with neither
// it nor the copy is a PC's that logs alone: no PCs.
QsoPcs PcsOfFolder(const JournalQuery& query, const std::vector<Qso>& log, const std::vector<int>& line_numbers);

}  // namespace kolvarn
