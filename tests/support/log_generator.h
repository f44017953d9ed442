// Realistic contest logs for benchmarks and crash tests: home and foreign calls,
// both modes, all six bands, the odd dupe, serials and oblast codes received.
#pragma once

#include <cstdint>
#include <string>

namespace kolvarn::testing {

// `qsos` QSO lines (CR LF ended), in time order, sent serials 001 upwards.
std::string GenerateQsoLines(int qsos, uint32_t seed);

}  // namespace kolvarn::testing
