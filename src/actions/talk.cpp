#include "actions/talk.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "actions/clock_tick.h"
#include "actions/station_status_out.h"
#include "display/clock_line.h"
#include "display/talk_view.h"
#include "screen/line_editor.h"
#include "screen/screen_kit.h"
#include "station/station_status.h"
#include "station/talk.h"

namespace kolvarn {
namespace {

constexpr LineField kTalkField{kMaxTalkText};
// While the history is up the clock line stands; the station still hears of us this often.
constexpr uint64_t kAnnounceWhileShownUs = 1'000'000;

// The editor's text and address as its keys see them.
struct TalkEdit {
  std::vector<std::string> targets;  // kTalkToAll first
  size_t target = 0;
  std::string text;
  size_t cursor = 1;
  bool done = false;
  bool send = false;
};

void InsertTyped(TalkEdit& e, KeyPress k) { InsertAtCursor(kTalkField, e.text, e.cursor, static_cast<char>(k.key)); }
void EraseTyped(TalkEdit& e, KeyPress /*k*/) { EraseLeft(kTalkField, e.text, e.cursor); }
void CursorKey(TalkEdit& e, KeyPress k) { EditCursorKey(kTalkField, e.text, e.cursor, k.key); }
void NextTarget(TalkEdit& e, KeyPress /*k*/) { e.target = (e.target + 1) % e.targets.size(); }
void PreviousTarget(TalkEdit& e, KeyPress /*k*/) { e.target = (e.target + e.targets.size() - 1) % e.targets.size(); }
void Send(TalkEdit& e, KeyPress /*k*/) {
  e.send = true;
  e.done = true;
}
void Cancel(TalkEdit& e, KeyPress /*k*/) { e.done = true; }

// Text as typed, case kept; a control character has no row and is dropped.
constexpr std::array kTalkEditorKeys = {
    BindRun(' ', '~', nullptr, &InsertTyped),
    BindRun(128, 255, nullptr, &InsertTyped),
    Bind(key::kBackspace, nullptr, &EraseTyped),
    Bind(key::kEnter, nullptr, &Send),
    Bind(key::kEsc, nullptr, &Cancel),
    Bind(key::kTab, nullptr, &NextTarget),
    Bind(Ext(key::kShiftTab), nullptr, &PreviousTarget),
    Bind(Ext(key::kHome), nullptr, &CursorKey),
    Bind(Ext(key::kEnd), nullptr, &CursorKey),
    Bind(Ext(key::kLeft), nullptr, &CursorKey),
    Bind(Ext(key::kRight), nullptr, &CursorKey),
    Bind(Ext(key::kDel), nullptr, &CursorKey),
};

struct HistoryShown {
  bool closed = false;
};
void CloseHistory(HistoryShown& h, KeyPress /*k*/) { h.closed = true; }
// Every key closes it, and does nothing else.
constexpr std::array kTalkHistoryKeys = {
    BindRun(1, Ext(0xFF), nullptr, &CloseHistory),
};

std::string TimeNow(Program& p) {
  const DateTime now = p.platform.clock.NowUtc();
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
}

void SendTalk(Program& p, const TalkMessage& m) {
  // Queued for the link's own thread: nothing here waits for the network.
  p.platform.station->Announce(std::string(kTalkTopic), EncodeTalk(m));
  KeepTalk(p.talk, {TimeNow(p), m.From, m.To, m.Text});
}

}  // namespace

bool TalkOn(const Program& p) { return p.shared.Active && p.platform.station != nullptr; }

void EditTalk(Program& p) {
  if (!TalkOn(p)) return;
  TextScreen& s = p.screen;
  KeepScreenState keep(s);
  const SavedCells under(s, area::kTalkLine);
  TalkEdit e;
  e.targets = TalkTargets(p.roster.Pcs, p.platform.timer.NowUs());
  const std::string us = p.platform.station->Name();
  std::vector<std::string> pcs;
  for (const RosterEntry& pc : p.roster.Pcs) pcs.push_back(pc.Status.Station);
  std::optional<TalkMessage> m;
  const KeyTableOf<TalkEdit> keys(kTalkEditorKeys);
  while (!e.done) {
    // The address shown is the one the message would go to: a first word
    // naming a PC shows it as soon as it is typed.
    m = AddressTalk(us, e.targets[e.target], e.text, pcs);
    DrawTalkEditor(s, {m ? std::string_view(m->To) : std::string_view(e.targets[e.target]), e.text, e.cursor});
    const Key in = NextInputFor(p.platform.keyboard, keys, NextClockChangeUs(p));
    if (in == kNoInput) {
      // The clock line is above the editor: it goes on, and the station hears of us.
      UpdateClock(p);
      continue;
    }
    DispatchKeyIn(keys, e, in);
  }
  under.Restore(s);
  if (e.send && m) SendTalk(p, *m);
}

void ShowTalkHistory(Program& p) {
  if (!TalkOn(p)) return;
  TextScreen& s = p.screen;
  KeepScreenState keep(s);
  const SavedCells under(s, area::kTalkHistory);
  DrawTalkHistory(s, p.talk);
  HistoryShown h;
  const KeyTableOf<HistoryShown> keys(kTalkHistoryKeys);
  while (!h.closed) {
    const Key in = NextInputFor(p.platform.keyboard, keys, p.platform.timer.NowUs() + kAnnounceWhileShownUs);
    if (in == kNoInput) {
      AnnounceStatus(p);
      continue;
    }
    DispatchKeyIn(keys, h, in);
  }
  under.Restore(s);
}

bool HearTalk(Program& p, const StationAnnouncement& a) {
  std::optional<TalkMessage> m = DecodeTalk(a.text);
  // A message must come from the PC it names.
  if (!m || m->From != a.station || !TalkIsForUs(*m, p.platform.station->Name())) return false;
  TalkLine line{TimeNow(p), std::move(m->From), std::move(m->To), std::move(m->Text)};
  KeepTalk(p.talk, line);
  p.talk.Unshown.push_back(std::move(line));
  return true;
}

ModeKeyRows TalkEditorKeyTable() { return RowsOf("talk editor", KeyTableOf<TalkEdit>(kTalkEditorKeys)); }
ModeKeyRows TalkHistoryKeyTable() { return RowsOf("talk history", KeyTableOf<HistoryShown>(kTalkHistoryKeys)); }

}  // namespace kolvarn
