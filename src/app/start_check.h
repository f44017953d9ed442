// kolvarn --check: the evening before the contest, what a start in this folder
// would meet. Takes the folder's lock, copies the missing default data, reads
// kolvarn.cfg, MOLV.ini, the data files and the log, and opens (and closes)
// the keying port, the sound device and the radio, each through the code a
// start uses; prints one line per finding on `out`.
#pragma once

#include <cstdio>

namespace kolvarn {

// 0 when nothing is wrong, 1 otherwise.
int RunStartCheck(std::FILE* out);

}  // namespace kolvarn
