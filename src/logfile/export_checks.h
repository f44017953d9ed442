// What in a log a contest committee or a logbook would stumble over, found
// before export: QSOs that contradict the entry category, dates that do not
// exist, ADIF text fields that are not plain ASCII. Each finding is one
// sentence for standard error; the export is written all the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logfile/export_log.h"

namespace kolvarn {

// A CW or SSB entry with QSOs in the other mode, a single-band entry with
// QSOs on other bands: one sentence per contradiction, counting its QSOs.
std::vector<std::string> CategoryWarnings(const ExportLog& log);

// One sentence per QSO whose day is beyond its month ("FEB.30.2001").
std::vector<std::string> DateWarnings(const ExportLog& log);

// One sentence per QSO (and for the station call) with bytes outside
// printable ASCII in an ADIF field, which the ADIF file carries as '?'.
std::vector<std::string> AdifTextWarnings(const ExportLog& log);

// One sentence per head line and QSO with control characters, which the
// Cabrillo file carries as '?'.
std::vector<std::string> CabrilloTextWarnings(const ExportLog& log);

// While a QSO line is read: one sentence, naming the line, for each field the
// reader had to guess because the program never writes it so: a band label
// that is no contest band (read as 1.8), a mode other than CW or SB (read as
// CW), a time that is no time of day. A time that is not even digits is
// exported as 00:00.
void WarnAboutGuessedFields(std::string_view line, ExportQso& qso,
                            std::vector<std::string>& warnings);

}  // namespace kolvarn
