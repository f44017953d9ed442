// Generates a realistic contest log in the program's own file format, for the
// export's golden files and benchmarks: both modes, six bands, runs and band
// changes, dupes, unknown oblasts marked '?', portable and 11-12 character
// calls, and optionally the end section that quitting appends. The score
// columns and the end section are the program's own: the QSOs are scored by
// logging them again, as a start-up on the log would.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kolvarn::testing {

struct GeneratedLogOptions {
  std::string OwnCall = "DL1ABC";
  std::string Entry = "SOMB-MIX";
  std::string Name = "Hans Mueller";
  std::string Email = "dl1abc@example.org";
  std::array<std::string, 3> Address = {"Hauptstrasse 1", "12345 Berlin", ""};
  int QsoCount = 300;
  uint32_t Seed = 1;
  bool HomeStation = false;  // sends an oblast code instead of a serial number
  std::string SentOblast = "MA";
  bool EndSection = true;
  // The DXCC.lst content the QSOs are scored with (the one the export will
  // find next to the log); empty scores as without DXCC.lst.
  std::string DxccList;
};

// The whole file, CR LF line ends.
std::string GenerateContestLog(const GeneratedLogOptions& options);

}  // namespace kolvarn::testing
