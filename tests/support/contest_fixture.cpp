/*
 * Brings contest state to where QSOs can be listed or scored, using the program's own loaders: the
 * given texts are written as files into the current directory and read back. The reference tables
 * are filled first, as the analysis of the own call takes them. Summary lines go in and out
 * through the program's parser and formatter, while LogLine builds its text by hand.
 */
#include "contest_fixture.h"

#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "rules/call_analysis.h"
#include "rules/reference_files.h"
#include "setup/reference_loading.h"
#include "scenario.h"

namespace kolvarn::testing {

namespace {
// Widens but never cuts: a value longer than its column pushes the later columns to the right.
std::string Pad(std::string_view s, size_t width) {
  std::string out(s);
  out.resize(std::max(out.size(), width), ' ');
  return out;
}
}  // namespace

std::string SummaryLineOf(const Program& p, size_t i) { return FormatSummaryLine(p.contest.QsoSummaryList.at(i)); }

void ListSummaryLines(ContestState& contest, const std::vector<std::string>& lines) {
  // A capacity the caller has already set is kept.
  if (contest.SummaryCapacity == 0) contest.SummaryCapacity = kSummaryMax;
  for (const std::string& line : lines) ListQso(contest, ParseSummaryLine(line, "2001"));
}

std::vector<std::string> SummaryLinesOf(const ContestState& contest) {
  std::vector<std::string> lines;
  for (const Qso& q : contest.QsoSummaryList) lines.push_back(FormatSummaryLine(q));
  return lines;
}

LoadedTables::LoadedTables(std::string_view dxcc_list) {
  WriteFileBytes("DXCC.lst", dxcc_list);
  LoadDxccList(fake.platform(), ref);
  BuildPrefixOblastMap(ref);
  BuildOblastList(ref);
}

void PrepareContest(Program& p, std::string_view own_call, std::string_view dxcc,
                    std::string_view known) {
  p.contest.SummaryCapacity = kSummaryMax;
  WriteFileBytes("DXCC.lst", dxcc);
  LoadDxccList(p.platform, p.ref);
  BuildPrefixOblastMap(p.ref);
  BuildOblastList(p.ref);
  if (!known.empty()) {
    WriteFileBytes("Stns.dta", known);
    LoadKnownStations(p.platform, p.contest);
  }
  p.setup.OwnCall = std::string(own_call);
  AnalyseOwnCall(p.contest, p.ref, p.setup.OwnCall, p.setup.SentNumber);
}

std::string LogLine::Text() const {
  // Both reports fill four characters, so the columns after them line up in either mode.
  const std::string report = mode == "SB" ? "59  " : "599 ";
  return Pad(date, 11) + "  " + Pad(band, 3) + "  " + Pad(mode, 2) + "  " + Pad(time, 5) + "  " +
         Pad(call, 12) + " " + report + Pad(sent, 4) + "  " + report + Pad(rcvd, 4) + "  " +
         Pad(dxcc, 4) + "  " + Pad(obl, 2) + "  " + Pad(pts, 2);
}

}  // namespace kolvarn::testing
