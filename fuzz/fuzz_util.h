// Helpers shared by the fuzz targets.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace kolvarn::fuzz {

// Every target that needs files works in one private scratch folder, entered
// once: corpus folders and -artifact_prefix must then be given as absolute paths
// (scripts/run-fuzz.sh does so).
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

// A file of the source tree's data/ folder (the shipped reference files).
inline std::string ReadDataFile(const char* name) {
  std::ifstream in(std::string(KOLVARN_DATA_DIR) + "/" + name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fuzz: cannot read %s/%s\n", KOLVARN_DATA_DIR, name);
    std::abort();
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits an input in two at the first NUL byte: the file, then what is done with it.
// No NUL: all of it is the file and the second part is empty.
inline std::pair<std::string_view, std::string_view> SplitAtNul(std::string_view input) {
  const size_t nul = input.find('\0');
  if (nul == std::string_view::npos) return {input, {}};
  return {input.substr(0, nul), input.substr(nul + 1)};
}

// A free-memory figure chosen by the test.
class FixedMemory : public Memory {
 public:
  explicit FixedMemory(uint32_t bytes) : bytes_(bytes) {}
  uint32_t LargestFreeBlock() override { return bytes_; }

 private:
  uint32_t bytes_;
};

// Reports a broken invariant with the input that broke it; libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

}  // namespace kolvarn::fuzz
