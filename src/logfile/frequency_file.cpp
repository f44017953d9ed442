#include "logfile/frequency_file.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "logfile/log_format.h"
#include "logfile/text_columns.h"
#include "platform/files.h"
#include "rules/band_limits.h"
#include "rules/bands.h"

namespace kolvarn {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string WithoutBlanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

std::string FrequencyFileOf(std::string_view log_path) {
  std::string path(log_path);
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".log") == 0) path.resize(path.size() - 4);
  path += kFrequencyFileExtension;
  return path;
}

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
    if (error != std::errc() || end == s.data() + s.size() || *end != ' ' || e.frequency_hz == 0) continue;
    e.key = std::string(Trimmed(s.substr(static_cast<size_t>(end - s.data()))));
    if (e.key.empty()) continue;
    entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<uint64_t> MatchFrequencies(const std::vector<std::string>& qso_keys,
                                       const std::vector<FrequencyEntry>& entries) {
  // The lines of each key in file order; each QSO takes the next one left.
  std::unordered_map<std::string_view, std::vector<size_t>> lines_of;
  for (size_t i = 0; i < entries.size(); ++i) lines_of[entries[i].key].push_back(i);
  std::unordered_map<std::string_view, size_t> used;
  std::vector<uint64_t> result(qso_keys.size(), 0);
  for (size_t q = 0; q < qso_keys.size(); ++q) {
    const auto found = lines_of.find(qso_keys[q]);
    if (found == lines_of.end()) continue;
    size_t& taken = used[found->first];
    if (taken == found->second.size()) continue;
    result[q] = entries[found->second[taken++]].frequency_hz;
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
  for (const ExportQso& q : log.Qsos) keys.push_back(FrequencyKey(q.Band, q.Mode, q.Hour, q.Minute, q.Call));
  const std::vector<uint64_t> found = MatchFrequencies(keys, ParseFrequencyFile(side_file_text));
  for (size_t i = 0; i < found.size(); ++i) {
    // A QSO whose band was edited since keeps the band edge.
    if (ContestBandOf(found[i]) == log.Qsos[i].Band) log.Qsos[i].FrequencyHz = found[i];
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
