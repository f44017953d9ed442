// The default contest data that an installed program carries: Texts.lst,
// DXCC.lst and Stns.dta in PREFIX/share/kolvarn. An empty contest folder gets
// them copied in, so that `kolvarn` works there as it does after `make run`.
#pragma once

#include <string>
#include <vector>

namespace kolvarn::linux_platform {

// The installed data folder next to the running program (BINDIR/../share/kolvarn
// as installed), or "" when there is none, as for a program in a build folder.
std::string InstalledDataDir();

// Copies each default file that `to_dir` lacks from `from_dir`, never over a
// file that is there. Returns one line per file copied, or per copy that failed.
std::vector<std::string> CopyMissingDefaults(const std::string& from_dir, const std::string& to_dir);

}  // namespace kolvarn::linux_platform
