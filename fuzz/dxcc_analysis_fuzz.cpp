// DXCC.lst as a user may have edited it, then call analysis of arbitrary calls
// against it. The input is the file, a NUL byte, then calls one per line; with
// no NUL the file's own lines are analysed as calls as well.
//
// Checked: the table holds the six built-in entities and at most 394 lines of
// the file; an entity found is one of the table; the indexed prefix lookup
// agrees with a plain scan of the entry texts; the predicted oblast fits its
// field; the needed-multiplier window stays on the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "actions/typed_call.h"
#include "platform/files.h"
#include "platform/text_screen.h"
#include "rules/call_analysis.h"
#include "display/call_checks.h"
#include "rules/reference_files.h"
#include "logfile/replay.h"

using namespace kolvarn;
using kolvarn::fuzz::Fail;

namespace {

void CheckAnalysis(const ReferenceTables& ref, const CallAnalysis& a) {
  if (a.EntityIndex > ref.DxccCount()) Fail("entity outside the table");
  if (a.PredictedOblast.size() > 4) Fail("predicted oblast longer than 4");
  if (a.IsHome && (a.EntityIndex < 1 || a.EntityIndex > 6)) Fail("home call outside entities 1..6");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [file, calls_text] = fuzz::SplitAtNul(fuzz::AsText(data, size));

  static ReferenceTables ref;
  static ReferenceTables scanned;  // same texts, no index: LookupEntity scans them
  static bool fixed_tables = false;
  if (!fixed_tables) {
    BuildPrefixOblastMap(ref);
    BuildOblastList(ref);
    fixed_tables = true;
  }
  BuildDxccTable(ref, file);
  scanned.DxccTable = ref.DxccTable;
  scanned.DxccIndexedSize = 0;

  const int count = ref.DxccCount();
  if (count < 6 || count > kEntitiesMax) Fail("entity count outside 6..400");
  if (ref.DxccTable[1] != "7 R1AN," || ref.DxccTable[6] != "1 R1-6,") Fail("built-in entities");
  for (int i = 1; i <= count; ++i) {
    if (ref.DxccTable[static_cast<size_t>(i)].size() > 255) Fail("entry longer than 255");
    if (EntityLabelOf(ref, i).size() > 4) Fail("label longer than 4");
  }

  std::vector<std::string> calls = SplitLines(calls_text.empty() ? file : calls_text);
  if (calls.size() > 16) calls.resize(16);

  static TextScreen screen;
  static ContestState contest;
  for (std::string& call : calls) {
    if (call.size() > 40) call.resize(40);
    // Entry-line analysis, with the needed-multiplier window.
    contest.Analysis = CallAnalysis{};
    AnalyseAndShowNeededMults(screen, contest, ref, call, true);
    CheckAnalysis(ref, contest.Analysis);
    if (screen.WindowRight() > TextScreen::kCols || screen.WindowBottom() > TextScreen::kRows)
      Fail("window off the screen");

    // Every key the call gives: the index and the plain scan agree.
    for (size_t length : {size_t{4}, size_t{12}}) {
      const std::string key = ExtractDxccKey(call, length);
      if (key.size() > std::max<size_t>(length, 3)) Fail("key longer than asked");
      if (LookupEntity(ref, key) != LookupEntity(scanned, key)) Fail("index and scan disagree");
    }

    // The replay's analysis and the own-call analysis.
    CheckAnalysis(ref, AnalyseReplayedCall(ref, call));
    std::string sent;
    ContestState own;
    AnalyseOwnCall(own, ref, call, sent);
    if (own.OwnEntity > count || own.OwnEntity == 5) Fail("own entity");
    if (sent.size() > 4) Fail("sent exchange longer than 4");
  }
  return 0;
}
