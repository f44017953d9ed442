#include "scenario.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "display/operating_screen.h"
#include "keyer/cw_keyer.h"
#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "platform/files.h"
#include "rules/call_analysis.h"

namespace kolvarn::testing {

TempDir::TempDir() {
  char tmpl[] = "/tmp/kolvarn-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  // The current directory belongs to the whole process, so nested TempDirs must end in reverse
  // order to get back to where they began.
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Leaves the folder before deleting it. The error_code overloads keep the destructor from
  // throwing when a step fails.
  std::filesystem::current_path(previous_, ec);
  // Restore write permission first: tests make files and folders read-only.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// A missing file and an empty one both give an empty string.
std::string ReadFileOrEmpty(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::vector<std::string> CrLfLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t end = content.find("\r\n", start);
    // Text after the last CR LF still counts as a line, but a final CR LF adds no empty one:
    // "A\r\nB" and "A\r\nB\r\n" both give A and B.
    if (end == std::string::npos) {
      lines.push_back(content.substr(start));
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

void CopyDataFile(const std::string& name) {
  // The target is a bare name, so the copy lands in the current directory and replaces a file
  // already there.
  std::filesystem::copy_file(std::string(KOLVARN_SOURCE_DIR) + "/data/" + name, name,
                             std::filesystem::copy_options::overwrite_existing);
}

ProgramExit Scenario::Run() { return RunProgram(program); }

ProgramExit Scenario::RunOperating() {
  Program& p = program;
  try {
    // Main's steps but for the operator's part of StartUp, which this stands in for.
    p.contest.SummaryCapacity = kSummaryMax;
    // A missing Texts.lst or DXCC.lst is announced, with a tone and a wait for
    // a key; read here as an empty file instead (the six built-in entities only).
    std::vector<std::string> stand_ins;
    for (const char* name : {"Texts.lst", "DXCC.lst"}) {
      if (FileExists(name)) continue;
      WriteFileBytes(name, "");
      stand_ins.emplace_back(name);
    }
    LoadReferenceData(p);
    for (const std::string& name : stand_ins) EXPECT_EQ(std::remove(name.c_str()), 0);
    if (p.setup.OwnCall.empty()) p.setup.OwnCall = "DL1ABC";
    AnalyseOwnCall(p.contest, p.ref, p.setup.OwnCall, p.setup.SentNumber);
    if (p.setup.SentNumber.empty()) p.setup.SentNumber = "001";
    // As the "Sent Nr:" prompt leaves it: "#" on an empty line sends this number.
    if (p.op.LastSent.empty()) p.op.LastSent = p.setup.SentNumber;
    if (!p.contest.FixedExchange) {
      p.op.SentSerial = static_cast<uint16_t>(std::stoi(p.setup.SentNumber));
    }
    WriteLogHeader(p);
    SetUpKeyerPort(p);
    DrawOperatingScreen(p);
    BeginLogging(p);
    RunMainLoop(p);
  } catch (const ProgramExit& exit) {
    PttOff(p);
    return exit;
  }
}

}  // namespace kolvarn::testing
