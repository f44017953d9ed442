// The kolvarn-export command line: reads a contest log and writes it to `out`
// as Cabrillo or ADIF. Returns the exit status (0 done, 1 a file could not be
// read or written, 2 a bad command line).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/qso.h"
#include "platform/codepage.h"

namespace kolvarn {

inline constexpr int kExportOk = 0;
inline constexpr int kExportFileError = 1;
inline constexpr int kExportUsageError = 2;

// The code page the logger showed for the contest folder dir: CODEPAGE of its
// kolvarn.cfg, 437 without one.
CodePage CodePageOfFolder(const std::string& dir);

// Where the PCs of a station of several are looked for: the log's folder,
// this PC's name in the station (STATION_NAME of the folder's kolvarn.cfg,
// empty without one), and the station's call and contest year the log is
// of: journal events of another station or contest are not the log's.
struct JournalQuery {
  std::string Dir;
  std::string StationName;
  std::string OwnCall;
  std::string Year;
};

// The PC that logged each QSO of the log (empty for all when the folder has
// no journals); warnings for log lines whose PC had to be assumed, and for
// journal lines skipped, each naming its journal.
struct QsoPcs {
  std::vector<std::string> Pc;  // by QSO, in the log's order
  std::vector<std::string> Warnings;
  std::vector<std::string> JournalWarnings;
};
using QsoPcFinder = std::function<QsoPcs(const JournalQuery& query, const std::vector<Qso>& log,
                                         const std::vector<int>& line_numbers)>;

// args: the arguments after the program name. find_pcs, when given, names
// each QSO's PC for the formats.
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const QsoPcFinder& find_pcs = {});

}  // namespace kolvarn
