// The log shared by a station's PCs, over the platform's StationLink.
//
// Local first: a QSO is in this PC's log file before anything else happens;
// the event saying so is then appended durably to our journal and handed to
// the link, which never makes the caller wait. Every PC's events come back
// from the link and are applied to the log here, each at most once (by id):
// another PC's QSO enters the log through AddQso like a typed one and is
// written to this PC's log file, so the log file holds the whole station's
// QSOs and stays readable by every tool alone. A copy of the other PCs' events
// is kept beside our journal: with it a restart knows which log lines are
// whose, and kolvarn-export knows each QSO's PC.
//
// The QSOs of a PC are its own: an edit or delete of another PC's QSO is
// refused here (with the owner's name), so that no two PCs ever change one QSO.
//
// On every connect the link says what the stream holds of our events, and
// our journal is offered again from the first one it lacks: a server that
// lost its store is refilled by the PCs.
#pragma once

#include <cstddef>
#include <string>

#include "model/program.h"
#include "model/qso.h"
#include "station/station_event.h"

namespace kolvarn {

// The journal files in the contest folder.
std::string OwnJournalPath(const std::string& name);  // "kolvarn-NAME.jrn"
inline constexpr const char* kStationCopyPath = "kolvarn-station.cpy";

// After the log's replay at start-up: reads our journal and the copy, gives
// the log's QSOs their origins, logs the events whose QSOs the log lacks and
// journals our QSOs that the journal lacks. Nothing without a link.
void OpenSharedLog(Program& p);

// A start with nothing of ours (an empty folder, a replaced PC) must first
// take what the station holds, our own earlier events included.
bool SharedLogWantsCatchUp(const Program& p);
// The link has said that it delivered what the stream held when it
// connected, and every delivery is taken; or the station refused this PC,
// which then logs alone as after SkipCatchUp.
bool SharedLogCaughtUp(Program& p);
// Logging starts before the catch-up ends (no server answers): our new
// events get numbers no earlier run of this PC can have used.
void SkipCatchUp(Program& p);

// The origin the next QSO logged here gets ({} for a PC that logs alone).
QsoOrigin NextOwnOrigin(const Program& p);
// Our QSO was logged (as the log lists it), edited or deleted: journalled and published.
void JournalQsoLogged(Program& p, const Qso& qso);
void JournalQsoEdited(Program& p, const Qso& qso);
void JournalQsoDeleted(Program& p, const Qso& qso);
// A serial number of the sequence reserved or voided (kSerialReserved,
// kSerialVoided): journalled and published like a QSO.
void JournalSerial(Program& p, EventKind kind, const std::string& serial, const std::string& sequence);
// Why this PC may not change the QSO (it is another PC's), empty when it may.
std::string RefuseChangeOfOthersQso(const Program& p, const Qso& qso);

struct SharedLogNews {
  bool LogChanged = false;    // QSOs were added, edited or deleted: redraw them and the score
  bool StateChanged = false;  // the link's state moved on: SharedLogStateText changed
};
// At the main thread's waits: offers the link what is still to be published,
// applies up to `most` delivered events and follows the link's state.
SharedLogNews ServeSharedLog(Program& p, size_t most = 256);
// "Station: online as RUN-1", "Station: no server answers, logging on alone" ...
std::string SharedLogStateText(const Program& p);
// The servers or the station refused this PC: it logs alone for this run.
bool SharedLogRefused(const Program& p);

// Applies a batch of delivered events (the heart of ServeSharedLog, for
// callers that have the texts at hand): returns true when the log changed.
bool ApplyStationEvents(Program& p, const std::vector<StationDelivery>& deliveries);

}  // namespace kolvarn
