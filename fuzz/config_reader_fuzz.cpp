// MOLV.ini as a user may have edited it: whatever the file holds, every setting
// stays in the range the setup screens and the keyer index with, and the file
// written back reads as the same settings.
#include <cstdint>

#include "fuzz_util.h"
#include "setup/config.h"

using namespace kolvarn;
using kolvarn::fuzz::Fail;

namespace {

// Parses arbitrary text into a StationSetup, checks each field against its limits, then formats
// the setup and parses it again. A broken rule ends in Fail, which aborts so that the fuzzer keeps
// the input. The range check comes first, so the round trip is only tried on settings already
// within their limits.
void CheckRanges(const StationSetup& s) {
  if (s.OwnCall.size() > 12) Fail("own call longer than 12");
  if (s.SentNumber.size() > 4) Fail("sent number longer than 4");
  if (s.Band < 1 || s.Band > 6) Fail("band outside 1..6");
  if (s.Mode < 1 || s.Mode > 2) Fail("mode outside 1..2");
  if (s.LoggingMode < 1 || s.LoggingMode > 2) Fail("logging mode outside 1..2");
  if (s.CwPort < 1 || s.CwPort > 7) Fail("CW port outside 1..7");
  if (s.EntryCategoryIndex < 1 || s.EntryCategoryIndex > 15) Fail("category outside 1..15");
  if (s.SpeedIndex < 1 || s.SpeedIndex > 22) Fail("speed step outside 1..22");
  if (s.PttDelay > 99) Fail("PTT delay above 99");
  if (s.SendZeroAs != '0' && s.SendZeroAs != 'O' && s.SendZeroAs != 'T') Fail("0 sent as");
  if (s.SendOneAs != '1' && s.SendOneAs != 'A') Fail("1 sent as");
  if (s.SendNineAs != '9' && s.SendNineAs != 'N') Fail("9 sent as");
}

// Compares the same twelve fields that CheckRanges tests; a new setting has to be added to both,
// or its loss on saving goes unnoticed.
bool SameSettings(const StationSetup& a, const StationSetup& b) {
  return a.OwnCall == b.OwnCall && a.SentNumber == b.SentNumber && a.Band == b.Band &&
         a.Mode == b.Mode && a.LoggingMode == b.LoggingMode && a.CwPort == b.CwPort &&
         a.EntryCategoryIndex == b.EntryCategoryIndex && a.SpeedIndex == b.SpeedIndex &&
         a.PttDelay == b.PttDelay && a.SendZeroAs == b.SendZeroAs &&
         a.SendOneAs == b.SendOneAs && a.SendNineAs == b.SendNineAs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StationSetup setup;
  int score = 0;
  ParseConfiguration(fuzz::AsText(data, size), setup, score);
  CheckRanges(setup);
  if (score < 0 || score > 3) Fail("setup score outside 0..3");

  // The settings are compared, not the texts, because the input may hold junk that the written
  // file does not repeat.
  const std::string saved = FormatConfiguration(setup);
  // Starts from a fresh setup, so a value missing from the saved text shows up as a difference
  // unless it equals the default.
  StationSetup again;
  int again_score = 0;
  ParseConfiguration(saved, again, again_score);
  if (!SameSettings(setup, again)) Fail("saved MOLV.ini reads back differently");
  return 0;
}
