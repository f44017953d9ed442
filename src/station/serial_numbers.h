// The serial numbers a station's PCs share (one sequence for the station, or
// one per band): a number is reserved the first time it goes out or is shown
// to the other station, journalled before it is used, and the QSO is logged
// with exactly that number. A number reserved and not logged is voided: a gap,
// never a repeat. Numbers come from blocks taken ahead from the station's
// counter, so a PC cut off from the servers goes on with the block it holds.
// The per-PC rule keeps the numbers of OperatingState, untouched.
#pragma once

#include <cstdint>
#include <string>

#include "model/program.h"

namespace kolvarn {

// A block asked for at a time, and how few unreserved numbers make a PC ask
// for the next: a PC holds up to two blocks, about a dozen minutes of QSOs at
// a hundred an hour, for a link that is down.
inline constexpr uint32_t kSerialBlockSize = 10;
inline constexpr uint32_t kSerialLowWater = 10;
// What the entry line shows, and the log holds, when no number is left to
// send: the block ran out while no server could be reached.
inline constexpr const char* kNoSerialText = "----";

// The rule shares numbers with other PCs for the QSOs being operated now (a
// fixed exchange and WRITELOG's typed numbers keep their own ways).
bool SerialsShared(const Program& p);

// The sequence a QSO on the band draws from: "" for the station's one, else
// the band's number.
std::string SerialSequenceFor(const SerialBook& book, int band);

// Opens the journal of the log just read (or begun), beside it unless
// SerialBook::journal names another file: every number it shows
// reserved or held raises the floor, the blocks still held are held again,
// and a reservation the log does not hold (the PC stopped between sending a
// number and logging it) is voided now. Blocks are asked for.
void OpenSerials(Program& p);

// Under the per-PC rule with a shared log: this PC's own number goes on
// after the highest its earlier runs sent (its journal, or its events taken
// back from the station when its folder was replaced), never below what it
// is now. At the start, and after each QSO: a number that arrived while a
// QSO was being worked moves the next QSO's, never the one in progress.
void FollowEarlierOwnSerials(Program& p);

// Takes the blocks the counter granted (each journalled before any of its
// numbers is used) and asks for more when few are left. True when the number
// the entry line shows may have changed.
bool ServeSerials(Program& p);

// The number the next reservation of the band's sequence would give; 0 when
// none is held.
uint32_t NextSerial(const Program& p);

// The QSO in progress gets its number now, unless it has one: journalled
// durably, then shown. False when none is left (the entry line then shows
// kNoSerialText).
bool ReserveSerial(Program& p);

// The QSO in progress was logged with the reserved number, or given up (the
// entry line emptied, the band changed): its number is voided then.
void SerialLogged(Program& p);
void VoidSerial(Program& p);

// SentNumber as the entry line shows it: the reserved number, or the next one
// to be reserved, or kNoSerialText.
void ShowSharedSerial(Program& p);

}  // namespace kolvarn
