// Writes the generated old logs that seed the replay and log-head corpora:
//   cmake --build build-fuzz --target make_seed_logs && build-fuzz/make_seed_logs fuzz/corpus
// Small on purpose: a few dozen QSOs each, so the fuzzer's inputs stay short.
#include <cstdio>
#include <fstream>
#include <string>

#include "contest_log_generator.h"

using kolvarn::testing::GeneratedLogOptions;
using kolvarn::testing::GenerateContestLog;

namespace {

void Write(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) std::perror(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_logs <corpus folder>\n");
    return 2;
  }
  const std::string root = argv[1];
  struct Seed {
    const char* name;
    GeneratedLogOptions options;
  };
  GeneratedLogOptions foreign;
  foreign.QsoCount = 40;
  foreign.Seed = 7;
  GeneratedLogOptions home = foreign;
  home.OwnCall = "UA3DX";
  home.HomeStation = true;
  home.Seed = 11;
  home.EndSection = false;
  GeneratedLogOptions head_only = foreign;
  head_only.QsoCount = 0;
  head_only.EndSection = false;
  const Seed seeds[] = {{"foreign-40", foreign}, {"home-40", home}, {"head-only", head_only}};
  for (const Seed& s : seeds) {
    const std::string log = GenerateContestLog(s.options);
    Write(root + "/replay_fuzz/generated-" + s.name + ".log", log);
    // The head reader stops at the first dashed line: the head section is enough.
    if (s.options.QsoCount > 0)
      Write(root + "/log_header_fuzz/generated-" + s.name + ".log", log.substr(0, log.find("---")));
  }
  return 0;
}
