#include "logfile/frequency_file.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "logfile/log_format.h"
#include "logfile/text_columns.h"
#include "platform/files.h"
#include "platform/text.h"
#include "rules/band_limits.h"
#include "rules/bands.h"

namespace kolvarn {
namespace {

std::string WithoutBlanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

// The ending is compared with case: "A.log" becomes "A.frq", but "A.LOG" becomes "A.LOG.frq".
std::string FrequencyFileOf(std::string_view log_path) {
  std::string path(log_path);
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".log") == 0) path.resize(path.size() - 4);
  path += kFrequencyFileExtension;
  return path;
}

// The key is compared as plain text, so a change to its form stops side files already written from
// matching. A mode other than 2 is written as CW.
std::string FrequencyKey(int band, int mode, std::string_view hour, std::string_view minute,
                         std::string_view call) {
  std::string key(ShortBandLabel(band));
  key += mode == 2 ? " SSB " : " CW ";
  key += WithoutBlanks(hour);
  key += ':';
  key += WithoutBlanks(minute);
  key += ' ';
  key += Trimmed(call);
  return key;
}

// The empty result lets callers add the line without a test of their own: unknown or out-of-band
// frequencies simply leave no line.
std::string FormatFrequencyLine(uint64_t frequency_hz, int band, std::string_view key) {
  if (frequency_hz == 0 || ContestBandOf(frequency_hz) != band) return {};
  std::string line = std::to_string(frequency_hz);
  line += ' ';
  line += key;
  line += "\r\n";
  return line;
}

std::vector<FrequencyEntry> ParseFrequencyFile(std::string_view text) {
  std::vector<FrequencyEntry> entries;
  for (const std::string& line : SplitLines(text)) {
    const std::string_view s = line;
    FrequencyEntry e;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), e.frequency_hz);
    // The number must start the line and be followed by a blank. "7025000" alone, "7025.0 7 CW
    // ..." and a number too large for 64 bits are all skipped. The end test stands before *end so
    // that nothing past the line is read.
    if (error != std::errc() || end == s.data() + s.size() || *end != ' ' || e.frequency_hz == 0) continue;
    e.key = std::string(Trimmed(s.substr(static_cast<size_t>(end - s.data()))));
    if (e.key.empty()) continue;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<uint64_t> MatchFrequencies(const std::vector<std::string>& qso_keys,
                                       const std::vector<FrequencyEntry>& entries) {
  constexpr size_t kNone = SIZE_MAX;
  std::unordered_map<std::string_view, std::vector<size_t>> lines_of;  // file order
  std::unordered_map<std::string_view, std::vector<size_t>> qsos_of;   // log order
  for (size_t i = 0; i < entries.size(); ++i) lines_of[entries[i].key].push_back(i);
  for (size_t q = 0; q < qso_keys.size(); ++q) {
    if (lines_of.contains(qso_keys[q])) qsos_of[qso_keys[q]].push_back(q);
  }
  std::vector<size_t> line_of(qso_keys.size(), kNone);

  // A key held by one QSO and one line pairs them for certain. Those pairs in
  // log and file order alike (the longest such run) place every other line:
  // a line belongs to a QSO logged between the pairs around it, so a QSO
  // without a line never takes the line of a later QSO of the same key.
  std::vector<size_t> anchors;  // QSOs, in log order
  for (size_t q = 0; q < qso_keys.size(); ++q) {
    const auto lines = lines_of.find(qso_keys[q]);
    if (lines == lines_of.end() || lines->second.size() != 1 || qsos_of[lines->first].size() != 1) continue;
    line_of[q] = lines->second.front();
    anchors.push_back(q);
  }
  std::vector<size_t> run;  // indices into anchors: the longest run rising in the file
  {
    std::vector<size_t> tails;                          // anchors ending runs, by length
    std::vector<size_t> before(anchors.size(), kNone);  // the anchor before it in its run
    for (size_t a = 0; a < anchors.size(); ++a) {
      const auto at = std::lower_bound(tails.begin(), tails.end(), a, [&](size_t t, size_t x) {
        return line_of[anchors[t]] < line_of[anchors[x]];
      });
      if (at != tails.begin()) before[a] = *(at - 1);
      if (at == tails.end()) {
        tails.push_back(a);
      } else {
        *at = a;
      }
    }
    for (size_t a = tails.empty() ? kNone : tails.back(); a != kNone; a = before[a]) run.push_back(a);
    std::reverse(run.begin(), run.end());
  }

  for (auto& [key, lines] : lines_of) {
    std::vector<size_t>& qsos = qsos_of[key];
    if (qsos.empty() || (qsos.size() == 1 && lines.size() == 1)) continue;
    std::vector<bool> taken(qsos.size(), false);
    for (const size_t line : lines) {
      // The QSOs of the pairs just before and after this line in the file.
      const auto after = std::upper_bound(run.begin(), run.end(), line,
                                          [&](size_t l, size_t r) { return l < line_of[anchors[r]]; });
      const size_t from = after == run.begin() ? 0 : anchors[*(after - 1)] + 1;
      const size_t to = after == run.end() ? qso_keys.size() : anchors[*after];
      size_t pick = kNone;
      for (size_t k = 0; k < qsos.size() && pick == kNone; ++k) {
        if (!taken[k] && qsos[k] >= from && qsos[k] < to) pick = k;
      }
      // A line out of place (moved by hand, by a tool) still finds its QSO.
      for (size_t k = 0; k < qsos.size() && pick == kNone; ++k) {
        if (!taken[k]) pick = k;
      }
      if (pick == kNone) continue;
      taken[pick] = true;
      line_of[qsos[pick]] = line;
    }
  }

  std::vector<uint64_t> result(qso_keys.size(), 0);
  for (size_t q = 0; q < qso_keys.size(); ++q) {
    if (line_of[q] != kNone) result[q] = entries[line_of[q]].frequency_hz;
  }
  return result;
}

std::string MatchSideFile(ContestState& contest, const std::vector<KeyedQso>& qsos,
                          std::string_view side_file_text) {
  std::vector<std::string> keys;
  keys.reserve(qsos.size());
  for (const KeyedQso& q : qsos) keys.push_back(q.key);
  const std::vector<uint64_t> found = MatchFrequencies(keys, ParseFrequencyFile(side_file_text));
  std::string text;
  for (size_t i = 0; i < found.size(); ++i) {
    // A frequency outside its QSO's band (the band edited since) is not used.
    const uint64_t hz = ContestBandOf(found[i]) == qsos[i].band ? found[i] : 0;
    if (i < contest.QsoSummaryList.size()) contest.QsoSummaryList[i].FrequencyHz = hz;
    text += FormatFrequencyLine(hz, qsos[i].band, qsos[i].key);
  }
  return text;
}

std::string FrequencyBackupOf(std::string_view log_path) { return FrequencyFileOf(log_path) + ".bak"; }

std::string QsoFrequencyKey(const Qso& qso) {
  return FrequencyKey(qso.Band, qso.Mode, qso.Hour(), qso.Minute(), qso.Call);
}

std::string FrequencyFileContent(const ContestState& contest) {
  std::string text;
  for (const Qso& q : contest.QsoSummaryList) text += FormatFrequencyLine(q.FrequencyHz, q.Band, QsoFrequencyKey(q));
  return text;
}

void AttachFrequencies(ExportLog& log, std::string_view side_file_text) {
  std::vector<std::string> keys;
  keys.reserve(log.Qsos.size());
  for (const ExportQso& q : log.Qsos) keys.push_back(QsoFrequencyKey(q.Logged));
  const std::vector<uint64_t> found = MatchFrequencies(keys, ParseFrequencyFile(side_file_text));
  for (size_t i = 0; i < found.size(); ++i) {
    // A QSO whose band was edited since keeps the band edge.
    if (ContestBandOf(found[i]) == log.Qsos[i].Logged.Band) log.Qsos[i].Logged.FrequencyHz = found[i];
  }
}

void RewriteFrequencyFile(const std::string& log_path, const ContestState& contest) {
  ReplaceFrequencyFile(log_path, FrequencyFileContent(contest));
}

void ReplaceFrequencyFile(const std::string& log_path, std::string_view text) {
  const std::string path = FrequencyFileOf(log_path);
  if (text.empty() && !FileExists(path)) return;
  ReplaceFileDurably(path, text);
}

void AppendFrequencyLine(const std::string& log_path, uint64_t frequency_hz, int band, std::string_view key) {
  const std::string line = FormatFrequencyLine(frequency_hz, band, key);
  if (!line.empty()) AppendDurably(FrequencyFileOf(log_path), line);
}

}  // namespace kolvarn
