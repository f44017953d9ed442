#include "actions/station_news.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "actions/right_panel.h"
#include "actions/station_status_out.h"
#include "actions/typed_call.h"
#include "display/call_checks.h"
#include "display/live_dashboard.h"
#include "display/operating_screen.h"
#include "display/talk_view.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"
#include "station/shared_log.h"
#include "station/station_status.h"

namespace kolvarn {
namespace {

// Wrapped at blanks within the notice's rows; a text too long for them ends
// with the cut mark.
void ShowNotice(Program& p, const std::string& text) { ShowNoticeLines(p, FitWords(text, kNoticeWidth, kNoticeRows)); }

// The link's state as last told. A refusal stays until the operator's next
// key: it says why this PC logs alone, and nothing else may hide it unread.
void ShowLinkState(Program& p) {
  const std::string text = p.shared.ShownState.empty() ? SharedLogStateText(p) : p.shared.ShownState;
  if (SharedLogRefused(p)) {
    HoldNoticeLines(p, FitWords(text, kNoticeWidth, kNoticeRows));
  } else {
    ShowNotice(p, text);
  }
}

// The newest message heard, with a short beep when the sound is on (the
// speaker only: nothing is keyed); Alt+R shows a text the notice cuts whole.
constexpr unsigned kTalkBeepHz = 1000;
constexpr unsigned kTalkBeepMs = 30;
void ShowHeardTalk(Program& p) {
  ShowNotice(p, TalkNoticeText(p.talk.Unshown.back()));
  p.talk.Unshown.clear();
  if (p.keyer.SidetoneOn) Beep(p.platform, kTalkBeepHz, kTalkBeepMs);
}

// A warning of the clocks is shown again after this long at the soonest.
constexpr uint64_t kClockWarningGapUs = 60'000'000;

std::string BandAndMode(int band, int mode) {
  return std::string(ShortBandLabel(band)) + " " + (mode == kSsb ? "SSB" : "CW");
}

std::string Seconds(int64_t s) { return std::to_string(std::llabs(s)) + " s"; }

// What is wrong with the clocks, or nothing: when every other PC heard is
// off the same way, it is ours that is off. `who`: the PCs named ("" for ours).
struct ClockNotice {
  std::string text;
  std::vector<std::string> who;
};
ClockNotice ClockWarning(const Roster& roster, uint64_t now_us) {
  const std::vector<std::string> off = ClocksOff(roster, now_us);
  if (off.empty()) return {};
  std::vector<const RosterEntry*> heard;
  for (const RosterEntry& pc : roster) {
    if (!IsGone(pc, now_us)) heard.push_back(&pc);
  }
  if (heard.size() >= 2 && off.size() == heard.size()) {
    bool ahead = true, behind = true;
    int64_t least = INT64_MAX;
    for (const RosterEntry* pc : heard) {
      ahead = ahead && pc->ClockOffsetS > 0;
      behind = behind && pc->ClockOffsetS < 0;
      least = std::min(least, static_cast<int64_t>(std::llabs(pc->ClockOffsetS)));
    }
    if (ahead || behind) return {"Station: this PC's clock is " + Seconds(least) + " off the others", {""}};
  }
  const auto offset = [&](const std::string& name) {
    for (const RosterEntry* pc : heard) {
      if (pc->Status.Station == name) return pc->ClockOffsetS;
    }
    return int64_t{0};
  };
  if (off.size() == 1) return {"Station: clock of " + off[0] + " is " + Seconds(offset(off[0])) + " off", off};
  std::string text = "Station: clocks off:";
  for (size_t i = 0; i < off.size(); ++i) text += (i == 0 ? " " : ", ") + off[i] + " " + Seconds(offset(off[i]));
  return {text, off};
}

}  // namespace

void HearStation(Program& p) {
  if (TakeStationStatus(p)) WarnOfClocks(p);
  RefreshStationPanel(p);
}

bool ServeStationNews(Program& p) {
  HearStation(p);
  if (!p.talk.Unshown.empty()) ShowHeardTalk(p);
  if (!p.shared.Active) return false;
  const SharedLogNews news = ServeSharedLog(p);
  if (news.LogChanged) {
    KeepScreenState keep(p.screen);
    DrawRecentQsos(p);
    DrawScoreTable(p);
    RefreshCallChecks(p);
    PublishLogToDashboard(p);
  }
  if (!p.shared.Notices.empty()) {
    if (!news.StateChanged) ShowNotice(p, p.shared.Notices.back());
    p.shared.Notices.clear();
  }
  if (news.StateChanged) ShowLinkState(p);
  return p.shared.MoreWaiting;
}

void TellBandOccupancy(Program& p) {
  const std::string runner = RunnerAfterSwitch(p);
  if (runner.empty()) return;
  const std::string where = BandAndMode(p.setup.Band, p.setup.Mode);
  if (p.roster.OneSignalPerBand) {
    ShowNotice(p, "Station: radio on " + where + ", " + runner + " runs there");
    return;
  }
  ShowNotice(p, "Station: " + runner + " already runs on " + where);
}

bool RefuseOccupiedBand(Program& p, int band, int mode) {
  if (!p.roster.OneSignalPerBand || p.platform.station == nullptr) return false;
  if (band == p.setup.Band && mode == p.setup.Mode) return false;
  const std::string runner = RunningOn(p.roster.Pcs, band, mode, p.platform.timer.NowUs());
  if (runner.empty()) return false;
  ShowNotice(p, "Station: " + runner + " already runs on " + BandAndMode(band, mode));
  return true;
}

void WarnOfClocks(Program& p) {
  StationRosterState& r = p.roster;
  const uint64_t now = p.platform.timer.NowUs();
  ClockNotice warning = ClockWarning(r.Pcs, now);
  if (warning.text.empty()) return;
  // The same PCs are named again only after the gap; others at once, so that
  // a PC that heard one other first, and so named it, names its own clock as
  // soon as a second one shows that it is ours that is off.
  if (r.ClockWarned && warning.who == r.ClockWarnedOf && now - r.ClockWarnedUs < kClockWarningGapUs) return;
  r.ClockWarned = true;
  r.ClockWarnedUs = now;
  r.ClockWarnedOf = std::move(warning.who);
  ShowNotice(p, warning.text);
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
  ShowLinkState(p);
  KeepScreenState keep(p.screen);
  DrawRecentQsos(p);
  DrawScoreTable(p);
}

}  // namespace kolvarn
