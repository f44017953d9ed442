// What this PC keeps of the log shared by the station's PCs: its own journal
// (every event it wrote, in order), the ids of every event in the log, and
// how far the link has been given our events. Unused (Active false) when the
// PC logs alone.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace kolvarn {

struct SharedLogState {
  bool Active = false;
  std::string Name;         // this PC's name in the station
  std::string OwnCall;      // the station's call and the contest's year, as
  std::string Year;         // every event of the station carries them
  std::string JournalPath;  // our own events, one line each, durable
  std::string CopyPath;     // the other PCs' events as they arrived, durable
  // Our journal as written: each line's text and its sequence number.
  std::vector<std::string> Journal;
  std::vector<uint64_t> JournalSeqs;
  uint64_t NextSeq = 1;
  // Journal lines from this index on are still to be handed to the link.
  size_t PublishFrom = 0;
  // A start with nothing of ours waits for the station's events first.
  bool CatchingUp = false;
  // Every event, ours and the others', that the log holds the effect of.
  std::unordered_set<std::string> Applied;
  // The link's news counter when last looked at, and the connect whose
  // refill has been offered.
  uint32_t LinkSerial = 0;
  uint32_t RefilledConnect = 0;
  // The last take of deliveries was full: more may be waiting.
  bool MoreWaiting = false;
  // The link's state as last told on screen (kind and detail).
  std::string ShownState;
  // The highest number this PC's QSOs were sent with in the events of its
  // earlier runs: its journal file, the log lines it journals at the start,
  // and its own events the stream brings back (a replaced PC). The per-PC
  // sequence goes on after it.
  uint32_t OwnEarlierSent = 0;
  // The serial numbers any PC's events show reserved or voided, per sequence
  // ("" the station's, else the band's): none of them is ever drawn again.
  std::map<std::string, std::set<uint32_t>> SerialsSeen;
  // Events skipped as malformed or foreign, for the operator to see.
  int Skipped = 0;
  std::string LastSkipped;
  // Notices of the shared log waiting to be shown.
  std::vector<std::string> Notices;
};

}  // namespace kolvarn
