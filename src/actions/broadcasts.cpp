/*
 * Turns logged, edited and deleted QSOs and the radio's reading into XML datagrams. Each sender
 * returns early when the platform has no datagrams. Log edits take two steps: NoteQsoEdited
 * collects ids while QSOs change, then BroadcastEditedQsos sends the matching entries of
 * QsoSummaryList. The radio broadcast is throttled through the state in p.broadcast.
 */
#include "actions/broadcasts.h"

#include <algorithm>

#include "station/n1mm_broadcast.h"

namespace kolvarn {
namespace {

BroadcastSender SenderOf(const Program& p) {
  const Platform::Identity& me = p.platform.identity;
  BroadcastSender from;
  from.OwnCall = p.setup.OwnCall;
  from.Operator = me.operator_call.empty() ? p.setup.OwnCall : me.operator_call;
  from.HostName = me.host_name;
  from.Station = p.platform.station != nullptr ? p.platform.station->Name() : me.host_name;
  from.Page = me.code_page;
  return from;
}

std::string RadioModeName(RigMode mode) {
  switch (mode) {
    case RigMode::kCw:
      return "CW";
    case RigMode::kCwReverse:
      return "CW-R";
    case RigMode::kUsb:
      return "USB";
    case RigMode::kLsb:
      return "LSB";
    default:
      return "";
  }
}

}  // namespace

std::string BroadcastIdOf(const Program& p, const Qso& qso) {
  // A stored id wins, so a QSO whose fields were edited is still announced under the id it had
  // before.
  if (!qso.BroadcastId.empty()) return qso.BroadcastId;
  return QsoBroadcastId(qso, SenderOf(p).Station);
}

void BroadcastQsoLogged(Program& p, const Qso& qso) {
  Datagrams* out = p.platform.datagrams;
  if (out == nullptr) return;
  out->Send(ContactXml(ContactChange::kLogged, qso, BroadcastIdOf(p, qso), p.keyer.CqMode, SenderOf(p)));
}

void BroadcastQsoEdited(Program& p, const Qso& qso) {
  Datagrams* out = p.platform.datagrams;
  if (out == nullptr) return;
  out->Send(ContactXml(ContactChange::kEdited, qso, BroadcastIdOf(p, qso), p.keyer.CqMode, SenderOf(p)));
}

void BroadcastQsoDeleted(Program& p, const Qso& qso) {
  Datagrams* out = p.platform.datagrams;
  if (out == nullptr) return;
  out->Send(ContactDeleteXml(qso, BroadcastIdOf(p, qso), SenderOf(p)));
}

void NoteQsoEdited(const Program& p, const Qso& old, Qso& edited, std::vector<std::string>& ids) {
  if (p.platform.datagrams == nullptr) return;
  // The id comes from the old QSO, because one derived from the edited fields could differ. A
  // second edit of the same QSO finds its id already in the list and adds nothing.
  edited.BroadcastId = BroadcastIdOf(p, old);
  if (std::find(ids.begin(), ids.end(), edited.BroadcastId) == ids.end()) ids.push_back(edited.BroadcastId);
}

void BroadcastEditedQsos(Program& p, const std::vector<std::string>& ids) {
  if (p.platform.datagrams == nullptr || ids.empty()) return;
  for (const Qso& qso : p.contest.QsoSummaryList) {
    if (!qso.BroadcastId.empty() && std::find(ids.begin(), ids.end(), qso.BroadcastId) != ids.end()) {
      BroadcastQsoEdited(p, qso);
    }
  }
}

void BroadcastRadio(Program& p) {
  Datagrams* out = p.platform.datagrams;
  if (out == nullptr) return;
  const RigReading now = p.platform.rig.Latest();
  if (now.state != RigReading::State::kOk) return;
  BroadcastState& b = p.broadcast;
  const std::string mode = RadioModeName(now.mode);
  const bool running = p.keyer.CqMode;
  const uint64_t at = p.platform.timer.NowUs();
  const bool changed =
      !b.RadioSent || now.frequency_hz != b.RadioFrequencyHz || mode != b.RadioMode || running != b.RadioRunning;
  const uint64_t since = at - b.RadioSentUs;
  // A change 200,000 us after the last broadcast is held back, being under the 500,000 gap. The
  // return comes before the state below is updated, so the next call still sees the change and
  // sends the then latest reading once the gap has passed. The first reading goes out at once.
  if (b.RadioSent && (changed ? since < kRadioBroadcastGapUs : since < kRadioBroadcastRepeatUs)) return;
  b.RadioSent = true;
  b.RadioSentUs = at;
  b.RadioFrequencyHz = now.frequency_hz;
  b.RadioMode = mode;
  b.RadioRunning = running;
  RadioNews news;
  news.FrequencyHz = now.frequency_hz;
  news.Mode = mode;
  news.Running = running;
  out->Send(RadioInfoXml(news, SenderOf(p)));
}

}  // namespace kolvarn
