// The head section of an old log as a user may have edited it: the setup items
// it restores fit their fields, and the head the program writes from them
// restores the same items on the next start (where no item holds a word the
// reader looks for, or is too short to be read back).
#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fuzz_util.h"
#include "logfile/log_format.h"
#include "setup/log_head_prompts.h"

using namespace kolvarn;
using kolvarn::fuzz::Fail;

namespace {

constexpr std::string_view kOwnCall = "DL1ABC";

void ReadHeadOf(Program& p, std::string_view own_call, std::string_view file) {
  p.setup.OwnCall = std::string(own_call);
  fuzz::WriteFile(LogFilePath(p.setup), file);
  ReadLogHeader(p);
  if (!p.progress.LogExists) Fail("an existing log was not found");
}

bool ReadsBack(std::string_view item) {
  if (item.empty()) return true;
  if (item.size() < 3) return false;  // "Name     : XY" is too short a line to be read
  for (std::string_view word : {"Contest", "Station", "Name", "E-mail", "Address", "---"}) {
    if (item.find(word) != std::string_view::npos) return false;
  }
  return true;
}

std::vector<std::string> Addresses(const StationSetup& s) {
  std::vector<std::string> out;
  for (const std::string& a : s.Address)
    if (!a.empty()) out.push_back(a);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchFolder();
  static testing::FakePlatform fake;
  Program p(fake.platform());
  ReadHeadOf(p, kOwnCall, fuzz::AsText(data, size));

  const StationSetup& s = p.setup;
  if (s.OwnCall.size() > 12 || s.OwnCall.find(' ') != std::string::npos) Fail("own call");
  if (s.ContestName.size() > 64 || s.OperatorName.size() > 64 || s.Email.size() > 64) Fail("item over 64");
  for (const std::string& a : s.Address)
    if (a.size() > 64) Fail("address over 64");
  if (LogFileName(s).size() > 8 || LogFileName(s).find('/') != std::string::npos) Fail("log file name");

  // Written back and read again. Only items the head reader can tell apart.
  // An empty contest name is written as a line too short to read: the next start
  // keeps the built-in name, which is as good.
  const bool plain = ReadsBack(s.OwnCall) && !s.ContestName.empty() && ReadsBack(s.ContestName) &&
                     ReadsBack(s.OperatorName) && ReadsBack(s.Email);
  bool plain_addresses = true;
  for (const std::string& a : Addresses(s)) plain_addresses = plain_addresses && ReadsBack(a);
  if (!plain || !plain_addresses) return 0;
  const std::string head = FormatLogHeader(s);
  Program again(fake.platform());
  ReadHeadOf(again, s.OwnCall, head);
  const StationSetup& t = again.setup;
  if (t.OwnCall != s.OwnCall || t.ContestName != s.ContestName || t.OperatorName != s.OperatorName ||
      t.Email != s.Email || Addresses(t) != Addresses(s))
    Fail("the head written reads back differently");
  return 0;
}
