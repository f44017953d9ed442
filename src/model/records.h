// The program's working records, one instance each, with their initial values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/qso.h"

namespace kolvarn {

enum LoopStateValue : uint8_t { kEditing = 0, kRefresh = 1, kClear = 2, kLog = 3 };
enum LoggingModeValue : uint8_t { kOperating = 1, kWritelog = 2 };
enum ModeValue : uint8_t { kCw = 1, kSsb = 2 };
enum EnterStyleValue : uint8_t { kZota = 1, kBrik = 2 };

// The QSO Alt+Y deleted last, kept until the next QSO is logged so that it
// can be put back as it was.
struct DeletedQso {
  Qso Kept;  // with its own year and frequency
  uint16_t SerialBefore = 0;  // the sent serial before the deletion stepped it back
  uint16_t SerialAfter = 0;

  bool operator==(const DeletedQso&) const = default;
};

// The main loop and the last logged QSO.
struct OperatingState {
  uint8_t LoopState = kLog;
  uint16_t SentSerial = 1;
  std::string LastCall;  // up to 12
  std::string LastSent;  // up to 4
  std::string LastHourText = "12";
  std::string LastMinuteText = "60";
  bool NeededMultOn = true;
  bool OblastWindowShown = false;
  uint8_t CheckListTop = 2;
  uint8_t CheckListCapacity = 33;
  uint8_t CheckListRows = 17;
  std::optional<DeletedQso> LastDeletedQso;
  bool NotLoggedShown = false;  // until the next key
  // A notice the operator must read (the station refused this PC) stays
  // until the next key, drawn again over the call checks that clear its
  // rows; the newest notice meanwhile waits behind it. Lines as drawn.
  std::vector<std::string> HeldNotice;
  std::vector<std::string> NoticeBehind;

  bool operator==(const OperatingState&) const = default;
};

// The QSO being typed.
struct EntryLine {
  std::string Call;  // up to 12, upper case
  std::string Rcvd;  // up to 4
  uint8_t ActiveField = 1;  // 1 call, 2 received
  uint8_t Cursor = 1;
  bool RcvdAutoFill = false;
  bool CallChanged = false;
  bool IsDupe = false;
  uint8_t EnterCount = 0;

  bool operator==(const EntryLine&) const = default;
};

// Station data and settings, kept in MOLV.ini.
struct StationSetup {
  std::string ContestName = "KOLVARN DX CONTEST";  // up to 64
  std::string OwnCall;                              // up to 12
  uint8_t EntryCategoryIndex = 3;                   // 1..15
  std::string EntryCategory = "A-MIX";              // up to 12
  std::string OperatorName;                         // up to 64
  std::string Email;                                // up to 64
  std::array<std::string, 3> Address;               // up to 64 each
  uint8_t Band = 4;                                 // 1..6
  uint8_t Mode = kCw;                               // 1..2
  uint8_t LoggingMode = kOperating;                 // 1..2
  uint8_t CwPort = 1;                               // 1..7
  std::string SentNumber;                           // up to 4
  char SendZeroAs = 'T';
  char SendOneAs = '1';
  char SendNineAs = '9';
  uint8_t SpeedIndex = 14;  // 1..22
  uint8_t PttDelay = 25;    // 0..99 ms

  bool operator==(const StationSetup&) const = default;
};

// Keyer flags for one run; never saved.
struct KeyerState {
  bool SidetoneOn = true;
  bool HalfBaud = false;
  bool StopSending = false;
  uint8_t PendingCommand = 0;
  bool AutoCqRunning = false;
  uint8_t AutoCqPause = 30;  // tenths of a second
  uint8_t EnterStyle = kBrik;
  bool CqMode = false;

  bool operator==(const KeyerState&) const = default;
};

// The contest date, the clock and the time-entry texts.
struct ClockState {
  std::string DateText = "MAR.17";
  std::string YearText = "2001";
  std::string HourText;
  std::string MinuteText;
  std::string SecondText;
  uint16_t ShownHour = 73;
  uint16_t ShownMinute = 73;
  uint16_t ShownSecond = 73;

  bool operator==(const ClockState&) const = default;
};

// The rate graph of the operating screen.
struct RateGraphState {
  uint16_t Rate = 0;
  uint8_t MinuteSlot = 1;     // 1..10
  uint8_t RateBlock = 1;      // 1..6
  uint8_t LastRateBlock = 0;  // 0 = none yet
  // The rate each ten-minute block's bar shows (1..6); -1: not drawn yet.
  std::array<int, 7> BlockRate = {-1, -1, -1, -1, -1, -1, -1};

  bool operator==(const RateGraphState&) const = default;
};

// The help panel on the right-hand side of the operating screen.
struct HelpState {
  bool HelpVisible = false;
  int HelpScroll = 0;  // entries scrolled off above the first line: 0, 17 or 34

  bool operator==(const HelpState&) const = default;
};

// Alive only while the start-up setup runs.
struct SetupProgress {
  uint8_t SetupState = 1;
  int SetupScore = 0;
  bool LogExists = false;

  bool operator==(const SetupProgress&) const = default;
};

}  // namespace kolvarn
