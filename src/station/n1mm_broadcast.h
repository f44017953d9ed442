// The XML datagrams that N1MM Logger+ broadcasts and that scoreboards, band
// decoders and other station tools read: a QSO logged (contactinfo), edited
// (contactreplace) or deleted (contactdelete), and the radio (RadioInfo).
// Pure formatting: the texts of the log (code-page bytes) become UTF-8, every
// field is escaped by the XML writer, and frequencies are in tens of Hz as the
// format has them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/qso.h"
#include "platform/codepage.h"

namespace kolvarn {

// The contest's name in the broadcasts.
inline constexpr std::string_view kBroadcastContestName = "KOLVARN-DX";

// The sender, the same in every datagram.
struct BroadcastSender {
  std::string OwnCall;     // mycall
  std::string Operator;    // operator and OpCall
  std::string HostName;    // NetBiosName
  std::string Station;     // StationName: the station's name for this PC, else the host's
  CodePage Page = CodePage::k437;
};

enum class ContactChange : uint8_t { kLogged, kEdited };

// A QSO's id in the broadcasts: 32 hex digits (as the GUIDs of the format)
// drawn from the PC and the QSO as it was logged, so the same QSO gets the
// same id after a restart, and an edit or delete names the QSO it changes.
std::string QsoBroadcastId(const Qso& qso, std::string_view station);

// contactinfo or contactreplace. `running`: logged while calling CQ.
std::string ContactXml(ContactChange change, const Qso& qso, const std::string& id, bool running,
                       const BroadcastSender& from);
std::string ContactDeleteXml(const Qso& qso, const std::string& id, const BroadcastSender& from);

struct RadioNews {
  uint64_t FrequencyHz = 0;
  std::string Mode;  // "CW", "USB", "LSB", ...
  bool Running = false;
  bool Transmitting = false;
};
std::string RadioInfoXml(const RadioNews& radio, const BroadcastSender& from);

// "2001-03-17 12:34:00" for the QSO's date and time.
std::string BroadcastTimestamp(const Qso& qso);

}  // namespace kolvarn
