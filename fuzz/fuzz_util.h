// Helpers shared by the fuzz targets.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kolvarn::fuzz {

// Every target works in one private scratch folder, entered once.
inline void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  char tmpl[] = "/tmp/kolvarn-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  std::filesystem::current_path(tmpl);
  entered = true;
}

inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace kolvarn::fuzz
