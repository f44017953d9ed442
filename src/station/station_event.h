// One event of a PC's journal, and the one line of text it travels and is
// kept as. Each PC writes only its own events; an event's id (PC name and
// the PC's sequence number) is unique in the station, so an event seen twice
// is the same event.
//
// The line: fields separated by '|', the first three always
//   kolvarn 1|KIND|NAME-SEQ|CALL|YEAR|...
// KIND is QSO+ (a QSO logged), QSO= (edited), QSO- (deleted), NR+ (a serial
// number reserved), NR- (voided). CALL and YEAR are the station's own call and
// the contest's year: a PC of another station or contest is not ours. Bytes
// outside printable ASCII, '|' and '%' are written as %XX; a decoded field may
// hold code-page letters but no control character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/qso.h"

namespace kolvarn {

inline constexpr int kStationProtocol = 1;
// Longer lines are refused unread, from the network or the journal.
inline constexpr size_t kMaxEventText = 600;
inline constexpr size_t kMaxStationName = 16;

enum class EventKind : uint8_t { kQsoAdded, kQsoEdited, kQsoDeleted, kSerialReserved, kSerialVoided };

struct StationEvent {
  EventKind Kind = EventKind::kQsoAdded;
  std::string Station;  // the PC that wrote it
  uint64_t Seq = 0;     // 1, 2, ... in that PC's journal
  std::string OwnCall;  // the station's call
  std::string Year;     // the contest's year
  // An edit or delete: the Seq of the event that logged the QSO (same PC).
  uint64_t Target = 0;
  Qso Entry;             // added or edited QSO: what the log holds (score columns aside)
  std::string Serial;    // reserved or voided number
  std::string Band;      // the sequence the number is drawn from (empty: the station's)

  std::string Id() const;
  bool operator==(const StationEvent&) const = default;
};

// "NAME-SEQ".
std::string EventId(std::string_view station, uint64_t seq);
// Splits "NAME-SEQ"; false when it is not one (the name as StationNameProblem wants it).
bool SplitEventId(std::string_view id, std::string& station, uint64_t& seq);

// Why a PC name cannot be used, empty when it can: 1 to 16 letters, digits,
// '-' or '_' (it is a subject token and a file name).
std::string StationNameProblem(std::string_view name);

// The field escaping every station line uses: bytes outside printable
// ASCII, '|' and '%' become %XX.
std::string EscapedField(std::string_view field);
// The field's bytes; nothing when an escape is broken or a control byte hides in it.
std::optional<std::string> UnescapedField(std::string_view field);
// A field of 1 to max_digits decimal digits.
std::optional<uint64_t> FieldNumber(std::string_view s, size_t max_digits);

std::string EncodeEvent(const StationEvent& event);

// Why an event is not of the station with this call and the contest of this
// year, empty when it is.
std::string ForeignEventProblem(const StationEvent& event, std::string_view own_call, std::string_view year);

struct DecodedEvent {
  std::optional<StationEvent> Event;
  std::string Problem;  // why there is none: what a notice says
};
// Reads one line, checking every field; a line that fails anywhere gives no
// event at all.
DecodedEvent DecodeEvent(std::string_view text);

}  // namespace kolvarn
