#include "display/live_dashboard.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace kolvarn {
namespace {

// JSON string contents safe inside a <script> or any HTML: the log's calls
// and exchanges are outside input.
void AppendJsonText(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : TextToUtf8(CodePage::k437, text)) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      (void)std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

class LogView final : public DashboardView {
 public:
  LogView(std::shared_ptr<const std::vector<Qso>> qsos, const DateTime& now, std::string call)
      : qsos_(std::move(qsos)), now_(now), call_(std::move(call)) {}

  std::string DataJson() const override {
    std::string out;
    out.reserve(128 + qsos_->size() * 160);
    char stamp[32];
    (void)std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02dZ", now_.year, now_.month, now_.day,
                        now_.hour, now_.minute, now_.second);
    out += "{\"live\":true,\"now\":\"";
    out += stamp;
    out += "\",\"call\":";
    AppendJsonText(out, Trimmed(call_));
    out += ",\"qsos\":[";
    bool first = true;
    for (const Qso& q : *qsos_) {
      if (!first) out += ',';
      first = false;
      const auto field = [&out](const char* name, std::string_view value, bool comma = true) {
        out += '"';
        out += name;
        out += "\":";
        AppendJsonText(out, Trimmed(value));
        if (comma) out += ',';
      };
      out += '{';
      field("date", q.Day());
      field("year", q.Year);
      field("time", q.Time);
      field("band", q.BandLabel);
      field("mode", q.ModeLabel);
      field("call", q.Call);
      field("sent", q.Sent);
      field("rcvd", q.Rcvd);
      field("points", q.Points);
      field("dxcc", q.Dxcc);
      field("oblast", q.Oblast, false);
      out += '}';
    }
    out += "]}";
    return out;
  }

 private:
  std::shared_ptr<const std::vector<Qso>> qsos_;
  DateTime now_;
  std::string call_;
};

void Publish(Program& p) {
  p.platform.dashboard.Publish(
      std::make_shared<LogView>(p.dashboard_qsos, p.platform.clock.NowUtc(), p.setup.OwnCall));
}

}  // namespace

void PublishLogToDashboard(Program& p) {
  if (!p.platform.dashboard.Serving()) return;
  p.dashboard_qsos = std::make_shared<const std::vector<Qso>>(p.contest.QsoSummaryList);
  Publish(p);
}

void PublishTimeToDashboard(Program& p) {
  if (!p.platform.dashboard.Serving()) return;
  if (!p.dashboard_qsos) p.dashboard_qsos = std::make_shared<const std::vector<Qso>>(p.contest.QsoSummaryList);
  Publish(p);
}

std::string LiveDashboardPage() {
  return R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>kolvarn live</title>
<style>body{font-family:sans-serif;margin:1em;background:#fff;color:#222}
td,th{padding:2px 8px;text-align:left}#status{color:#666}</style></head>
<body><h1 id="title">kolvarn live</h1><p id="status">waiting for the logger</p>
<table><thead><tr><th>Time</th><th>Band</th><th>Mode</th><th>Call</th><th>Sent</th><th>Rcvd</th><th>Points</th></tr></thead>
<tbody id="qsos"></tbody></table>
<script>
async function refresh() {
  try {
    const r = await fetch('data.json', {cache: 'no-store'});
    if (!r.ok) throw new Error(r.status);
    const d = await r.json();
    document.getElementById('title').textContent = (d.call || 'kolvarn') + ' live';
    document.getElementById('status').textContent = d.qsos.length + ' QSOs at ' + d.now;
    const body = document.getElementById('qsos');
    body.replaceChildren();
    for (const q of d.qsos.slice(-25).reverse()) {
      const tr = document.createElement('tr');
      for (const v of [q.time, q.band, q.mode, q.call, q.sent, q.rcvd, q.points]) {
        const td = document.createElement('td'); td.textContent = v; tr.appendChild(td);
      }
      body.appendChild(tr);
    }
  } catch (e) {
    document.getElementById('status').textContent = 'no answer from the logger';
  }
}
refresh(); setInterval(refresh, 3000);
</script></body></html>
)";
}

}  // namespace kolvarn
