#include "actions/station_news.h"

#include <string>
#include <vector>

#include "actions/station_status_out.h"
#include "actions/typed_call.h"
#include "display/live_dashboard.h"
#include "display/operating_screen.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"
#include "station/shared_log.h"

namespace kolvarn {
namespace {

constexpr Rect kNotice = area::kNeededMults;

void ShowNotice(Program& p, const std::string& text) {
  TextScreen& s = p.screen;
  KeepScreenState keep(s);
  ClearWindow(s, kNotice, role::kNoticeBackground, role::kNotice);
  const std::vector<std::string> lines = WrapWords(text, static_cast<size_t>(kNotice.Width() - 1));
  for (size_t row = 0; row < lines.size() && row < static_cast<size_t>(kNotice.Height()); ++row) {
    s.GotoXY(1, static_cast<int>(row) + 1);
    s.Write(lines[row]);
  }
}

}  // namespace

bool ServeStationNews(Program& p) {
  TakeStationStatus(p);
  if (!p.shared.Active) return false;
  const SharedLogNews news = ServeSharedLog(p);
  if (news.LogChanged) {
    KeepScreenState keep(p.screen);
    DrawRecentQsos(p);
    DrawScoreTable(p);
    RefreshCallChecks(p);
    PublishLogToDashboard(p);
  }
  if (news.StateChanged) p.shared.Notices.push_back(p.shared.ShownState);
  if (!p.shared.Notices.empty()) {
    ShowNotice(p, p.shared.Notices.back());
    p.shared.Notices.clear();
  }
  return p.shared.MoreWaiting;
}

void TellBandOccupancy(Program& p) {
  const std::string runner = RunnerAfterSwitch(p);
  if (runner.empty()) return;
  ShowNotice(p, "Station: " + runner + " already runs on " + std::string(ShortBandLabel(p.setup.Band)) + " " +
                    (p.setup.Mode == kSsb ? "SSB" : "CW"));
}

void WaitForStationLog(Program& p) {
  if (!SharedLogWantsCatchUp(p)) return;
  Keyboard& keyboard = p.platform.keyboard;
  size_t shown = SIZE_MAX;
  for (;;) {
    const bool more = ServeStationNews(p);
    if (SharedLogCaughtUp(p)) break;
    const size_t qsos = p.contest.QsoSummaryList.size();
    if (qsos != shown) {
      shown = qsos;
      ShowNotice(p, "Station: taking the station's log first (" + std::to_string(qsos) +
                        " QSOs so far). Esc: log without waiting");
    }
    if (more && !keyboard.KeyPressed()) continue;
    // The state is looked at again each second: a link that said nothing new still counts.
    const Key in = keyboard.NextInput(NewsBit(News::kStation), p.platform.timer.NowUs() + 1000000);
    if (in == kNoInput || IsNews(in)) continue;
    if (in == key::kEsc) {
      SkipCatchUp(p);
      break;
    }
    // Nothing is logged before the station's log is in.
    ErrorTone(p.platform, false);
  }
  ShowNotice(p, p.shared.ShownState.empty() ? SharedLogStateText(p) : p.shared.ShownState);
  KeepScreenState keep(p.screen);
  DrawRecentQsos(p);
  DrawScoreTable(p);
}

}  // namespace kolvarn
