// The side file that keeps each QSO's radio frequency next to the log, whose
// fixed QSO lines have no room for one. "DL1ABC.log" has "DL1ABC.frq": one line
// per QSO logged with a known frequency, in log order,
//   "7025000 7 CW 12:34 UA1AAA"   (Hz, band, mode, time, call)
// CR LF ended. A QSO finds its frequency by band, mode, time and call, so a log
// edited or rewritten elsewhere only loses the frequencies that no longer match,
// and a frequency outside its QSO's band (the band edited since) is not used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/export_log.h"
#include "model/contest_state.h"

namespace kolvarn {

inline constexpr std::string_view kFrequencyFileExtension = ".frq";

// The side file of a log file: its name with ".frq" in place of ".log".
std::string FrequencyFileOf(std::string_view log_path);

// What ties a side-file line to its QSO: "7 CW 12:34 UA1AAA".
// hour and minute as in the log (blanks are dropped); call trimmed.
std::string FrequencyKey(int band, int mode, std::string_view hour, std::string_view minute,
                         std::string_view call);

struct FrequencyEntry {
  uint64_t frequency_hz = 0;
  std::string key;
};

// One line, CR LF included; empty when the frequency is unknown (0) or lies
// outside the band of the key's QSO.
std::string FormatFrequencyLine(uint64_t frequency_hz, int band, std::string_view key);
// The lines that make sense; anything else is skipped.
std::vector<FrequencyEntry> ParseFrequencyFile(std::string_view text);

// For each QSO key, in log order, the frequency of its side-file line, or 0.
// Each line is used once. Lines of a key shared by several QSOs (the same
// call in the same minute) go to the QSOs the lines around them place them
// at, so a QSO without a line does not take a later QSO's; a QSO missing from
// the file leaves the others matched, and a line moved out of order (by hand,
// by a tool) still finds its QSO.
std::vector<uint64_t> MatchFrequencies(const std::vector<std::string>& qso_keys,
                                       const std::vector<FrequencyEntry>& entries);

// The key of a QSO.
std::string QsoFrequencyKey(const Qso& qso);

// A QSO as the side file knows it: its band and its key.
struct KeyedQso {
  int band = 0;
  std::string key;
};

// The side file for every QSO of a log: matched to `qsos` (every QSO read, in
// log order, listed or not), the listed ones (the first of them) get their
// frequency and the text returned holds a line for each QSO with one, so QSOs
// kept in the file only keep theirs too.
std::string MatchSideFile(ContestState& contest, const std::vector<KeyedQso>& qsos,
                          std::string_view side_file_text);
// The name of the copy of the side file kept beside the log's backup.
std::string FrequencyBackupOf(std::string_view log_path);

// The side file for the listed QSOs and their frequencies.
std::string FrequencyFileContent(const ContestState& contest);
// Replaces the side file of log_path as a whole and durably (temporary file,
// flushed, renamed), as the log itself is; leaves no file where there is
// nothing to keep and was none.
void RewriteFrequencyFile(const std::string& log_path, const ContestState& contest);
// Replaces the side file of log_path with `text` the same way.
void ReplaceFrequencyFile(const std::string& log_path, std::string_view text);
// Appends one QSO's line durably; nothing for an unknown frequency.
void AppendFrequencyLine(const std::string& log_path, uint64_t frequency_hz, int band, std::string_view key);
// Gives each exported QSO the frequency its line in a side file holds.
void AttachFrequencies(ExportLog& log, std::string_view side_file_text);

}  // namespace kolvarn
