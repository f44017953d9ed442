// A test fixture that runs the real program on the fake platform in a fresh
// temporary contest folder: keys in, screen cells and files out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model/program.h"
#include "fake_platform.h"

namespace kolvarn::testing {

// A fresh temporary directory that is the current directory while it lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

std::string ReadFileOrEmpty(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view content);
// Lines of a file split at CR LF (the file's own line ends must be CR LF).
std::vector<std::string> CrLfLines(const std::string& content);
// Copies a default data file from the source tree's data/ into the current directory.
void CopyDataFile(const std::string& name);

class Scenario : public ::testing::Test {
 protected:
  Scenario() : program(fake.platform()) {}

  // Runs the whole program until it ends (or the key script runs dry).
  ProgramExit Run();

  // The program's own start-up steps (core/main_loop.h) with the operator's
  // part left out: no title, memory prompt, setup screens or date prompt. It
  // loads the reference data in the folder (a missing Texts.lst or DXCC.lst
  // read as empty, without its notice), takes program.setup as it stands (own
  // call default "DL1ABC", sent number "001"), writes a new log head, draws the
  // operating screen and runs the main loop until the program ends or the key
  // script runs dry.
  ProgramExit RunOperating();

  void Type(std::string_view text) { fake.Type(text); }
  void Press(uint8_t plain) { fake.Press(plain); }
  void PressExt(uint8_t scan) { fake.PressExt(scan); }

  TempDir dir;
  FakePlatform fake;
  Program program;
};

}  // namespace kolvarn::testing
