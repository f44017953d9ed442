#include "core/logging.h"

#include <sys/stat.h>

#include <cerrno>

#include "display/call_checks.h"
#include "display/entry_fields.h"
#include "editing/rewrite.h"
#include "logfile/frequency_file.h"
#include "logfile/log_format.h"
#include "logfile/text_columns.h"
#include "platform/files.h"
#include "platform/text.h"
#include "rig/rig_follow.h"
#include "rules/call_analysis.h"
#include "rules/scoring.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

}  // namespace

bool CallLooksValid(Program& p) {
  const std::string& call = p.entry.Call;
  if (call.empty()) return false;
  bool digit = false;
  bool letter = false;
  for (char c : call) {
    if (IsDigit(c) || c == '?') digit = true;
    if (IsLetter(c)) letter = true;
  }
  if (digit && letter) return true;
  TextScreen& s = p.screen;
  SetWindow(s, area::kCallQuery);
  s.TextColor(role::kCallQuery);
  s.Write("CALL?");
  NormalColours(s);
  return false;
}

void LogQso(Program& p) {
  EntryLine& e = p.entry;
  ContestState& c = p.contest;
  const int band = p.setup.Band;
  QsoWork work;

  PadTo(e.Call, 12);
  if (!e.Rcvd.empty() && IsLetter(e.Rcvd[0])) {
    work.ReceivedOblast = e.Rcvd.substr(0, 2);
    PadTo(work.ReceivedOblast, 2);
  }
  if (!e.Rcvd.empty() && IsDigit(e.Rcvd[0])) e.Rcvd = ZeroFilledNumber(e.Rcvd);
  PadTo(e.Rcvd, 4);
  PadTo(p.setup.SentNumber, 4);
  e.IsDupe = false;

  BandCounters& on_band = c.BandScore[static_cast<size_t>(band)];
  BandCounters& totals = c.BandScore[7];
  if (p.setup.Mode == kSsb) {
    ++on_band.QsosSsb;
    ++totals.QsosSsb;
  } else {
    ++on_band.QsosCw;
    ++totals.QsosCw;
  }

  if (p.setup.LoggingMode == kOperating) {
    const int minute = p.clock.ShownMinute < 60 ? p.clock.ShownMinute : p.rate.MinuteSlot - 1;
    uint8_t& slot = c.MinuteQsoCounts[static_cast<size_t>(minute % 10 + 1)];
    if (slot < 255) ++slot;
  }

  // Scored for the call being logged: F12, Ctrl+Enter and "+" log a complete
  // entry without analysing it, so the last analysis may be of another call
  // (a corrected call, or the previous QSO's).
  AnalyseCall(c, p.ref, std::string_view(e.Call).substr(0, e.Call.find(' ')));
  e.IsDupe = CheckAndMarkWorked(c, e.Call, c.WorkedColumn);
  if (!e.IsDupe && c.Analysis.EntityIndex != 0) {
    ScoreQso(c, p.ref, band, work.ReceivedOblast, work.Columns, e.Rcvd);
  }
  PadTo(work.Columns.DxccLabel, 4);

  const size_t listed = c.QsoSummaryList.size();
  std::string line = FormatQsoLine(p, work.Columns);
  line += "\r\n";
  // On disk before the next entry line is prepared; any failure ends the run.
  // A log written again from the list holds this QSO already, if it is listed.
  // Counted with this QSO: one beyond the list cannot go into a rebuilt log
  // either (the rebuild rescores only the list).
  const bool restored = RestoreMissingLog(p, QsosOutsideSummaryList(c), line);
  if (!restored || c.QsoSummaryList.size() == listed) AppendDurably(LogFilePath(p.setup), line, LinkUse::kWriteThrough);
  NoteLogWritten(p);
  // The radio's frequency after the log line: a side-file line without its QSO
  // would never be matched, a QSO without its line only keeps the band edge.
  const uint64_t hz = p.setup.LoggingMode == kOperating ? FrequencyForQso(p) : 0;
  if (c.QsoSummaryList.size() > listed) {
    c.QsoFrequencies.resize(listed, 0);
    c.QsoFrequencies.push_back(hz);
  }
  AppendFrequencyLine(LogFilePath(p.setup), hz, band,
                      FrequencyKey(band, p.setup.Mode, ColumnView(line, qso_line::kHour),
                                   ColumnView(line, qso_line::kMinute), e.Call));
  ShowWorkedTableFullOnce(p.platform, c);
}

bool RestoreMissingLog(Program& p, int qsos_only_in_file, std::string_view pending_line) {
  const std::string path = LogFilePath(p.setup);
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
  if (qsos_only_in_file > 0) {
    // A log written from the list would lack those QSOs. The file moved away
    // is still held open: unchanged since it was last written, it is the whole
    // log, and goes back under its name (the caller appends the new QSO).
    const std::optional<std::string> held = p.held_log.Read();
    if (held && p.held_log_size > 0 && p.held_log.Size() == p.held_log_size) {
      ReplaceFileDurably(path, *held, LinkUse::kWriteThrough);
      NoteLogWritten(p);
      return false;
    }
    // Otherwise never write a shortened log, which a later start would take
    // for the whole contest.
    std::string line(pending_line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    throw ProgramExit{2, "kolvarn: the log " + path + " has gone (moved or deleted) while " +
                             std::to_string(qsos_only_in_file) +
                             " of its QSOs were kept in the file only, beyond the " +
                             std::to_string(p.contest.QsoSummaryList.size()) +
                             " kept in memory: it cannot be rebuilt whole, so nothing was written.\n"
                             "kolvarn: put the log back and start again" +
                             (line.empty() ? std::string(".") : ", then log this QSO again:\n" + line)};
  }
  QsoFields last;
  ReplaceFileDurably(path, RewriteLogContent(p, last, nullptr), LinkUse::kWriteThrough);
  NoteLogWritten(p);
  return true;
}

}  // namespace kolvarn
