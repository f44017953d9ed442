// Writing an exported log as Cabrillo 3.0 (for the contest committee) and as
// ADIF 3.1 (for general logbooks and confirmation services).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logfile/export_log.h"

namespace kolvarn {

inline constexpr std::string_view kCabrilloContest = "KOLVARN-DX";

// The CATEGORY-* values of an entry category; an empty value means no such line.
struct CabrilloCategory {
  bool Known = false;  // false: the entry is not one of the program's categories
  std::string Operator;
  std::string Band;
  std::string Mode;
  std::string Power;
  std::string Transmitter;
};

CabrilloCategory CabrilloCategoryOf(std::string_view entry);

// Band edge in kHz, as Cabrillo wants a frequency: 1800 ... 28000.
int BandEdgeKhz(int band);
// "160M" ... "10M".
std::string_view AdifBand(int band);

// transmitter: the QSO line's transmitter field, none when negative.
std::string FormatCabrilloQso(const ExportQso& qso, std::string_view own_call, int transmitter = -1);
// A multi-operator station's log from several PCs: each PC a transmitter,
// numbered 0, 1, ... in the order of the PCs' names (a number stays the
// same whatever PC exports). Empty when the QSO lines carry no transmitter.
std::vector<std::string> CabrilloTransmitters(const ExportLog& log);
// An OPERATORS list as the operator writes it ("dl1abc, DL2XYZ @DK0XX"):
// the calls upper-cased and blank-separated, or nothing when a word is no call.
std::optional<std::string> ParseOperators(std::string_view list);

// The whole Cabrillo file, CR LF line ends. `operators` is the OPERATORS line;
// empty, a single operator's log names the station call and a multi-operator
// log has none. Control characters are written as '?'.
std::string FormatCabrillo(const ExportLog& log, int32_t claimed_score,
                           std::string_view operators = {});

// One ADIF field: <NAME:length>value, the length counted in bytes.
std::string AdifField(std::string_view name, std::string_view value);
std::string FormatAdifRecord(const ExportQso& qso, const ExportHead& head);
// The whole ADIF file: a header ended by <EOH>, then one record per QSO ended by <EOR>.
std::string FormatAdif(const ExportLog& log);

}  // namespace kolvarn
