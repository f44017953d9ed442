// Puts a Program into a logging-ready state without the start-up screens, and
// writes log lines by hand, so that replay and editing can be tested on their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/program.h"
#include "fake_platform.h"
#include "scenario.h"

namespace kolvarn::testing {

// A small DXCC.lst: DL (entity 7, continent 1), OK (8, continent 1), JA (9,
// continent 3), K (10, continent 4).
inline constexpr std::string_view kSmallDxccList =
    "1 DL,DA,DB,DC, Germany\r\n1 OK,OL, Czech Republic\r\n3 JA,JH,JR, Japan\r\n4 K,W,N, USA\r\n";

// Loads the reference tables (DXCC.lst from `dxcc`, none when empty), the known
// stations (Stns.dta from `known`, when not empty) and analyses the own call.
// The files are written into the current directory.
void PrepareContest(Program& p, std::string_view own_call, std::string_view dxcc = kSmallDxccList,
                    std::string_view known = {});

// The summary line of listed QSO i (0-based), and of every listed QSO, as the
// screens show them.
std::string SummaryLineOf(const Program& p, size_t i);
std::vector<std::string> SummaryLinesOf(const ContestState& contest);
// Lists the QSOs of summary lines (dated 2001) as the log's owner lists them.
void ListSummaryLines(ContestState& contest, const std::vector<std::string>& lines);

// Reference tables as the program loads them, in a folder of their own: DXCC.lst
// from `dxcc_list`, the built-in oblast tables.
struct LoadedTables {
  explicit LoadedTables(std::string_view dxcc_list);
  TempDir dir;
  FakePlatform fake;
  ReferenceTables ref;
};

// A QSO line in the log's column layout, built independently of the program's writer.
struct LogLine {
  std::string date = "MAR.17.2001";
  std::string band = "14 ";
  std::string mode = "CW";
  std::string time = "12:00";
  std::string call = {};
  std::string sent = "001";
  std::string rcvd = "001";
  std::string dxcc = {};
  std::string obl = {};
  std::string pts = " -";
  std::string Text() const;
};

}  // namespace kolvarn::testing
