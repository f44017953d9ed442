/*
 * Builds the text of a whole contest log from a set of options. After the head, a pool of 600
 * stations is made up, and the QSOs are drawn from it or from the last 20 worked, while clock,
 * band and mode move on at random. All draws come from one Random object, so adding or removing
 * one changes everything after it. The QSO lines end at the received exchange; RescoreLog
 * completes them and returns the state from which the end section is written.
 */
#include "contest_log_generator.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "logfile/export_score.h"
#include "logfile/score_table.h"

namespace kolvarn::testing {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Bands count from 1, so index 0 is only a filler. Each name is padded to 3 characters to keep the
// columns aligned.
const std::array<std::string, 7> kBands = {"", "1.8", "3.5", "7  ", "14 ", "21 ", "28 "};

constexpr std::array<std::string_view, 12> kHomePrefixes = {
    "UA1", "UA3", "RA3", "RW6", "UA9", "RZ9", "UA0", "R1A", "RK2", "UA4", "RN6", "UA6"};
constexpr std::array<std::string_view, 26> kForeignPrefixes = {
    "DL1", "DK5", "G3",  "F5",  "I2",  "SP9", "OK1", "K1",  "W9",  "JA1", "VK2", "PY2", "LU1",
    "9A2", "S51", "HA5", "YO3", "LZ1", "OH2", "SM5", "LA9", "EA3", "CT1", "ON4", "PA3", "HB9"};
// These run from 9 to 12 characters; OH0/UA3ABC/P fills the 12-column station field exactly.
constexpr std::array<std::string_view, 8> kLongCalls = {
    "OH0/UA3ABC/P", "PA/DL1XYZ/P", "UA3ABC/QRP", "DL2ABCD/MM", "HB0/DK1ABC",
    "UA9ABCD/QRP",  "VP2E/DL1AB",  "RA3ABCD/P"};
constexpr std::array<std::string_view, 16> kOblasts = {"MA", "MO", "SP", "LO", "KA", "NO",
                                                       "TA", "SA", "KR", "SV", "KT", "PK",
                                                       "BA", "AD", "MS", "KZ"};

// A linear congruential generator whose state wraps at 32 bits. The low bits of such a state
// repeat after short periods, so Next drops the lowest 8. The sequence depends on the seed alone.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t state_;
};

struct Station {
  std::string Call;
  bool Home = false;
  std::string Oblast;  // home stations: what they send
};

std::string Letters(Random& r, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s.push_back(static_cast<char>('A' + r.Below(26)));
  return s;
}

Station MakeStation(Random& r) {
  Station st;
  // Of 100 values, 0 to 3 give a long call, 4 to 44 a home station and 45 to 99 a foreign one.
  const int kind = r.Below(100);
  if (kind < 4) {
    st.Call = kLongCalls[static_cast<size_t>(r.Below(static_cast<int>(kLongCalls.size())))];
    st.Home = st.Call.rfind('U', 0) == 0 || st.Call.rfind('R', 0) == 0;
  } else if (kind < 45) {
    st.Home = true;
    // The literal 12 is the length of kHomePrefixes, as 26 and 16 below are those of their tables.
    // A table that changes size needs its number changed too.
    st.Call = std::string(kHomePrefixes[static_cast<size_t>(r.Below(12))]) + Letters(r, 2 + r.Below(2));
  } else {
    st.Call = std::string(kForeignPrefixes[static_cast<size_t>(r.Below(26))]) + Letters(r, 2 + r.Below(2));
    if (r.Below(20) == 0) st.Call += "/P";
  }
  if (st.Home) {
    // Now and then a code that is not an oblast: the log marks it with '?'.
    st.Oblast = r.Below(25) == 0 ? "XZ" : std::string(kOblasts[static_cast<size_t>(r.Below(16))]);
  }
  return st;
}

// Each part in turn, without the temporaries of a chain of +.
template <typename... Parts>
void Append(std::string& out, const Parts&... parts) {
  (out += ... += parts);
}

// Cuts as well as pads, so the result is exactly width characters and no field can shift the next
// one.
std::string Pad(std::string_view s, size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace

std::string GenerateContestLog(const GeneratedLogOptions& o) {
  const std::string crlf = "\r\n";
  std::string out;
  out += "<START-OF-HEAD>" + crlf;
  out += "Contest  : KOLVARN DX CONTEST" + crlf;
  out += "Station  : " + o.OwnCall + crlf;
  out += "Entry    : " + o.Entry + crlf;
  out += "Name     : " + o.Name + crlf;
  out += "E-mail   : " + o.Email + crlf;
  for (const std::string& line : o.Address) {
    if (!line.empty()) Append(out, "Address  : ", line, crlf);
  }
  out += "Club     :" + crlf + "Equipment:" + crlf + "Antennae :" + crlf + "Comments :" + crlf;
  out += "<END-OF-HEAD>" + crlf;
  const std::string dashes75(75, '-');
  out += dashes75 + crlf;
  out += "DATE        BAND MODE  UT    STATION      SENT      RCVD     DXCC  OBL  PTS" + crlf;
  out += dashes75 + crlf;
  out += "<START-OF-LOG>" + crlf;

  Random r(o.Seed);
  std::vector<Station> pool;
  pool.reserve(600);
  for (int i = 0; i < 600; ++i) pool.push_back(MakeStation(r));
  std::vector<Station> recent;
  // The QSO lines as far as the received exchange; scoring adds the rest.
  std::string qsos;

  int day = 17;
  int hour = 21;
  int minute = 0;
  int band = 4;
  int mode = 1;
  int serial = 1;
  for (int n = 0; n < o.QsoCount; ++n) {
    if (r.Below(15) == 0) band = 1 + r.Below(6);
    // Swaps 1 (CW) and 2 (SB).
    if (r.Below(20) == 0) mode = 3 - mode;
    // Adds 0 to 2 minutes, so QSOs may share a minute but never go back in time. From 23:59, a
    // step of 2 gives 00:01 on the next day.
    minute += r.Below(3);
    if (minute >= 60) {
      minute -= 60;
      if (++hour == 24) {
        hour = 0;
        ++day;
      }
    }
    // About one QSO in 30 repeats a recently worked station, which becomes a dupe if band and mode
    // match as well.
    Station st = !recent.empty() && r.Below(30) == 0
                     ? recent[static_cast<size_t>(r.Below(static_cast<int>(recent.size())))]
                     : pool[static_cast<size_t>(r.Below(static_cast<int>(pool.size())))];
    recent.push_back(st);
    if (recent.size() > 20) recent.erase(recent.begin());

    const std::string report = mode == 2 ? "59  " : "599 ";
    char number[16];
    (void)std::snprintf(number, sizeof number, "%03d", serial);
    const std::string sent = o.HomeStation ? o.SentOblast : std::string(number);
    std::string rcvd;
    if (st.Home) {
      rcvd = Pad(st.Oblast, 4);
      // The mark goes into the last of the four columns: "XZ ?".
      if (st.Oblast == "XZ") rcvd[3] = '?';
    } else {
      (void)std::snprintf(number, sizeof number, "%03d", 1 + r.Below(1500));
      rcvd = Pad(number, 4);
    }
    char time[32];
    (void)std::snprintf(time, sizeof time, "%02d:%02d", hour, minute);
    char date[48];
    (void)std::snprintf(date, sizeof date, "%s.%02d.2001", std::string(kMonths[2]).c_str(), day);
    qsos += date;
    Append(qsos, "  ", kBands[static_cast<size_t>(band)], "  ", mode == 2 ? "SB" : "CW", "  ", time, "  ",
           Pad(st.Call, 12), " ", report, Pad(sent, 4), "  ", report, rcvd, crlf);
    ++serial;
  }

  std::string scored;
  const ContestState contest =
      RescoreLog(qsos, o.OwnCall, ExportReferenceTables(o.DxccList), &scored);
  out += scored;
  if (o.EndSection) out += FormatScoreTable(contest);
  return out;
}

}  // namespace kolvarn::testing
