#include "logfile/qso_log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "logfile/frequency_file.h"
#include "logfile/log_format.h"
#include "logfile/replay.h"
#include "platform/files.h"
#include "rules/scoring.h"

namespace kolvarn {

namespace {

// With no QSO beyond the list, the recent ones are the list's last.
void RecentFromList(ContestState& contest) {
  const auto& list = contest.QsoSummaryList;
  const size_t from = list.size() > kRecentQsoCount ? list.size() - kRecentQsoCount : 0;
  contest.RecentQsos.assign(list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
}

std::string CallWord(std::string_view call) { return std::string(call.substr(0, std::min(call.find(' '), call.size()))); }

}  // namespace

bool ListQso(ContestState& contest, const Qso& qso, uint32_t free_bytes) {
  contest.RecentQsos.push_back(qso);
  while (contest.RecentQsos.size() > kRecentQsoCount) contest.RecentQsos.pop_front();
  const size_t limit = std::min<size_t>(contest.SummaryCapacity, kSummaryMax);
  if (contest.QsoSummaryList.size() >= limit || free_bytes < kSummaryLineBytes) return false;
  contest.QsoSummaryList.push_back(qso);
  return true;
}

void EraseListedQso(ContestState& contest, size_t index) {
  auto& list = contest.QsoSummaryList;
  if (index >= list.size()) return;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  RecentFromList(contest);
}

void ReplaceListedQso(ContestState& contest, size_t index, const Qso& qso) {
  if (index >= contest.QsoSummaryList.size()) return;
  contest.QsoSummaryList[index] = qso;
  RecentFromList(contest);
}

int QsosOutsideSummaryList(const ContestState& contest) {
  const BandCounters& total = contest.BandScore[7];
  return total.QsosCw + total.QsosSsb - static_cast<int>(contest.QsoSummaryList.size());
}

bool AddQso(Program& p, Qso qso, const CallAnalysis& analysis) {
  ContestState& c = p.contest;
  // A blank exchange is logged as "?", as the editor writes an erased one: a
  // blank column would give its place to the next field when read back.
  for (std::string* exchange : {&qso.Sent, &qso.Rcvd}) {
    if (exchange->find_first_not_of(' ') == std::string::npos) *exchange = "?   ";
  }
  const bool dupe = ScoreLoggedQso(c, p.ref, analysis, qso);
  const bool listed = ListQso(c, qso, p.platform.memory.LargestFreeBlock());
  const std::string line = FormatLogLine(qso) + "\r\n";
  // On disk before the next entry line is prepared; any failure ends the run.
  // A log written again from the list holds this QSO already, if it is listed.
  // Counted with this QSO: one beyond the list cannot go into a rebuilt log
  // either (the rebuild rescores only the list).
  const std::string path = LogFilePath(p.setup);
  const bool restored = RestoreMissingLog(p, QsosOutsideSummaryList(c), line);
  if (!restored || !listed) AppendDurably(path, line, LinkUse::kWriteThrough);
  NoteLogWritten(p);
  // The frequency after the log line: a side-file line without its QSO would
  // never be matched, a QSO without its line only keeps the band edge.
  AppendFrequencyLine(path, qso.FrequencyHz, qso.Band, QsoFrequencyKey(qso));
  return dupe;
}

void WriteLogHeader(Program& p) {
  // Written whole under a temporary name and renamed: a crash leaves no
  // half-written head under the log's name.
  ReplaceFileDurably(LogFilePath(p.setup), FormatLogHeader(p.setup), LinkUse::kWriteThrough);
  NoteLogWritten(p);
}

void NoteLogWritten(Program& p) {
  const std::string path = LogFilePath(p.setup);
  if (!p.held_log.Holds(path)) p.held_log.Hold(path);
  p.held_log_size = p.held_log.Size();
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
  ReplaceFileDurably(path, RewriteLogContent(p), LinkUse::kWriteThrough);
  NoteLogWritten(p);
  return true;
}

std::string RewriteLogContent(Program& p, const std::function<void(int)>& progress) {
  ContestState& c = p.contest;
  ResetScoring(c);
  std::string text = FormatLogHeader(p.setup);
  text.reserve(text.size() + c.QsoSummaryList.size() * 76);
  int done = 0;
  for (Qso& listed : c.QsoSummaryList) {
    // Each QSO is dated in the year it was logged or read in, whatever the
    // clock says now; the time stands as it was stored.
    Qso q = listed;
    q.Date = listed.Day() + "." + listed.Year;
    ScoreLoggedQso(c, p.ref, AnalyseReplayedCall(p.ref, CallWord(q.Call)), q);
    text += FormatLogLine(q);
    text += "\r\n";
    // The list keeps the received exchange as it stands; a '?' mark goes to
    // the file only.
    listed.Points = q.Points;
    listed.Dxcc = q.Dxcc;
    listed.Oblast = q.Oblast;
    if (progress) progress(++done);
  }
  RecentFromList(c);
  return text;
}

void ReplaceLogFiles(Program& p, std::string_view log_text) {
  ReplaceFileDurably(LogFilePath(p.setup), log_text, LinkUse::kWriteThrough);
  NoteLogWritten(p);
  // The frequencies follow their QSOs: edited keys, deleted lines dropped.
  RewriteFrequencyFile(LogFilePath(p.setup), p.contest);
}

}  // namespace kolvarn
