// Any log, as a user may have edited it, turned into the report's data: the
// JSON is well formed, holds no byte that could end its <script> element or
// act on a terminal, and the figures add up (every QSO in the score table,
// every timed QSO in an hour, the best 10 minutes within the best hour).
// The log's texts are read once as code page 437 and once as 866.
#include <cctype>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "logfile/export_score.h"
#include "report/report_figures.h"
#include "report/report_json.h"

using namespace kolvarn;
using kolvarn::fuzz::Fail;

namespace {

const ReferenceTables& Tables() {
  static const ReferenceTables ref = ExportReferenceTables(fuzz::ReadDataFile("DXCC.lst"));
  return ref;
}

// A strict JSON reader that only says whether the text is one JSON value.
class JsonCheck {
 public:
  explicit JsonCheck(std::string_view text) : s_(text) {}
  bool Whole() {
    if (!Value(0)) return false;
    return at_ == s_.size();
  }

 private:
  bool Value(int depth) {
    if (depth > 64 || at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '{') return Members(depth);
    if (c == '[') return Elements(depth);
    if (c == '"') return String();
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    for (const std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return true;
      }
    }
    return false;
  }
  bool Members(int depth) {
    ++at_;
    if (Take('}')) return true;
    do {
      if (!String() || !Take(':') || !Value(depth + 1)) return false;
    } while (Take(','));
    return Take('}');
  }
  bool Elements(int depth) {
    ++at_;
    if (Take(']')) return true;
    do {
      if (!Value(depth + 1)) return false;
    } while (Take(','));
    return Take(']');
  }
  bool String() {
    if (!Take('"')) return false;
    while (at_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (at_ >= s_.size()) return false;
      const char e = s_[at_++];
      if (e == 'u') {
        for (int i = 0; i < 4; ++i) {
          if (at_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[at_++]))) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }
  bool Number() {
    const size_t start = at_;
    if (s_[at_] == '-') ++at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
    return at_ > start + (s_[start] == '-' ? 1 : 0);
  }
  bool Take(char c) {
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  std::string_view s_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view log = fuzz::AsText(data, size);
  for (const CodePage page : {CodePage::k437, CodePage::k866}) {
    ReportSource source = ReportSourceOfLog(log);
    source.Page = page;
    const ReportFigures f = ComputeReportFigures(source, Tables());
    const BandCounters& total = f.Score[7];
    if (static_cast<size_t>(total.QsosCw) + static_cast<size_t>(total.QsosSsb) != f.Qsos.size()) {
      Fail("the score table does not count every QSO");
    }
    const int in_hours = std::accumulate(f.Hours.begin(), f.Hours.end(), 0,
                                         [](int n, const ReportHour& h) { return n + h.Total; });
    if (static_cast<size_t>(in_hours + f.UntimedQsos) != f.Qsos.size()) Fail("a timed QSO is in no hour");
    if (f.Best10.Qsos > f.Best60.Qsos) Fail("the best 10 minutes beat the best hour");
    if (!f.Progress.empty() && f.Progress.back().Score != f.ClaimedScore) Fail("the score over time ends elsewhere");
    const std::string json = ReportFiguresJson(f, page);
    for (const char c : json) {
      if (c == '<' || c == '>' || c == '&' || static_cast<unsigned char>(c) < 0x20) {
        Fail("the JSON holds a byte that is unsafe in a page");
      }
    }
    if (!JsonCheck(json).Whole()) Fail("the JSON is not one well-formed value");
  }
  return 0;
}
