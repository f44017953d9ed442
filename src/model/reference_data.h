// Reference tables: the DXCC entity list, the 92 oblasts and the map from a
// home-country call area and suffix letter to its oblast.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kolvarn {

struct ReferenceTables {
  // Entry i (1..400) is entity i: continent code, separator, prefixes ending with ','.
  // Element 0 is unused so that the index is the EntityIndex.
  std::vector<std::string> DxccTable;
  std::array<std::string, 93> OblastList;        // 1..92, ascending
  std::array<std::string, 10> PrefixOblastMap;   // digit 0..9, 52 characters each
  int DxccCount() const { return DxccTable.empty() ? 0 : static_cast<int>(DxccTable.size()) - 1; }

  // The prefixes the lookup tries, grouped by their first character, each group
  // in table order; built by IndexDxccTable. The lookup uses it while
  // DxccIndexedSize equals DxccTable.size(), and scans the texts otherwise.
  struct DxccPrefix {
    uint16_t Entity;
    uint8_t Length;  // 1..4
    std::array<char, 4> Text;
  };
  std::array<std::vector<DxccPrefix>, 256> DxccIndex;
  size_t DxccIndexedSize = 0;
};

}  // namespace kolvarn
