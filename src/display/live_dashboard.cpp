/*
 * Hands the dashboard server views of the log that it can turn into JSON later, on its own thread.
 * A view shares the QSO list and the reference tables through pointers to const data and carries
 * its own station details and time. A change of the log replaces the shared list before
 * publishing, while the minute's tick publishes the same list with a new time.
 */
#include "display/live_dashboard.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "report/report_figures.h"
#include "report/report_json.h"

namespace kolvarn {
namespace {

// The report's figures of the listed QSOs, scored again as the report scores
// a log, with the moment of the view ("now") put first.
class LogView final : public DashboardView {
 public:
  LogView(const Program::DashboardFeed& feed, ReportStation station, const DateTime& now)
      : qsos_(feed.qsos), ref_(feed.ref), page_(feed.page), station_(std::move(station)), now_(now) {}

  std::string DataJson() const override {
    ReportSource source;
    source.Station = station_;
    source.Qsos = *qsos_;
    source.Page = page_;
    std::string json = ReportDataJson(source, *ref_);
    char now[48];
    (void)std::snprintf(now, sizeof now, "\"now\":\"%04d-%02d-%02dT%02d:%02d:%02dZ\"", now_.year, now_.month,
                        now_.day, now_.hour, now_.minute, now_.second);
    // The time goes in right after the opening brace, with a comma only if members follow: {}
    // becomes {"now":"..."} and {"a":1} becomes {"now":"...","a":1}.
    if (json.size() >= 2 && json.front() == '{') json.insert(1, std::string(now) + (json[1] == '}' ? "" : ","));
    return json;
  }

 private:
  std::shared_ptr<const std::vector<Qso>> qsos_;
  std::shared_ptr<const ReferenceTables> ref_;
  CodePage page_;
  ReportStation station_;
  DateTime now_;
};

void Publish(Program& p) {
  Program::DashboardFeed& feed = p.dashboard;
  // The tables are copied once, at the first view, and later views share that copy.
  if (!feed.ref) feed.ref = std::make_shared<const ReferenceTables>(p.ref);
  if (!feed.qsos) feed.qsos = std::make_shared<const std::vector<Qso>>(p.contest.QsoSummaryList);
  ReportStation station;
  station.Call = std::string(Trimmed(p.setup.OwnCall));
  station.Contest = p.setup.ContestName;
  station.Entry = p.setup.EntryCategory;
  station.Name = p.setup.OperatorName;
  p.platform.dashboard.Publish(std::make_shared<LogView>(feed, std::move(station), p.platform.clock.NowUtc()));
}

}  // namespace

void PublishLogToDashboard(Program& p) {
  if (!p.platform.dashboard.Serving()) return;
  // A new vector instead of a change to the old one, because earlier views may still be reading
  // theirs.
  p.dashboard.qsos = std::make_shared<const std::vector<Qso>>(p.contest.QsoSummaryList);
  Publish(p);
}

void PublishTimeToDashboard(Program& p) {
  if (!p.platform.dashboard.Serving()) return;
  Publish(p);
}


}  // namespace kolvarn
