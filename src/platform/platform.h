// The services the logger needs from the machine, one small interface each.
// The system above this layer talks to the machine only through these, so a
// test can run the whole program on a fake platform with virtual time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/dashboard.h"
#include "platform/codepage.h"
#include "platform/datagrams.h"
#include "platform/keys.h"
#include "platform/rig.h"
#include "platform/serial_counter.h"
#include "platform/station_link.h"
#include "platform/text_screen.h"
#include "platform/voice.h"

namespace kolvarn {

// Thrown to end the program with an exit code; the program entry (or a test)
// catches it after the stack has unwound, restores the terminal and leaves.
struct ProgramExit {
  int code = 0;
  std::string message;  // shown on the restored terminal when not empty
};

[[noreturn]] inline void ExitProgram(int code) { throw ProgramExit{code, {}}; }

// Keys as the PC BIOS delivers them: a character code, or 0 followed by the
// extended (scan) code on the next read. The system reads whole keys through
// NextKey, or keys and news through NextInput (input.h); the byte pairs stay
// in this layer.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool KeyPressed() = 0;   // a byte is waiting; never blocks
  virtual uint8_t ReadKey() = 0;   // waits for the next byte
  // Waits until a byte is waiting or the deadline (on the Timer's clock) has
  // come, whichever is first, and says whether a byte is waiting. A key ends
  // the wait the moment it arrives; otherwise it ends at the deadline as
  // exactly as Timer::WaitUntilUs does.
  virtual bool WaitForKeyUntilUs(uint64_t deadline) = 0;
  // The same, but news of a kind in `listen` noted and not yet taken ends the
  // wait too (at once when it is already there); true for a key or such news.
  // The news stays to be taken by TakeNews.
  virtual bool WaitForInputUntilUs(uint64_t deadline, NewsSet listen) {
    (void)listen;
    return WaitForKeyUntilUs(deadline);
  }
  // Takes the news of the kinds in `of` noted since they were last taken.
  virtual NewsSet TakeNews(NewsSet of) {
    (void)of;
    return 0;
  }

  // The next key as one value; waits for it.
  Key NextKey() {
    const uint8_t c = ReadKey();
    return c != 0 ? Key{c} : Ext(ReadKey());
  }

  // The next input: a key as NextKey gives it, or news of a kind in `listen`
  // as NewsKey(kind), taken; keys waiting come first. kNoInput when the
  // deadline came first. Listening to no news, this is exactly a wait for a
  // key (and NextKey without a deadline).
  Key NextInput(NewsSet listen, uint64_t deadline = kNoDeadline) {
    if (listen == 0) {
      if (deadline == kNoDeadline) return NextKey();
      return WaitForKeyUntilUs(deadline) ? NextKey() : kNoInput;
    }
    for (;;) {
      if (KeyPressed()) return NextKey();
      taken_news_ |= TakeNews(listen & ~taken_news_);
      if (const NewsSet ready = taken_news_ & listen; ready != 0) {
        unsigned kind = 0;
        while ((ready & (NewsSet{1} << kind)) == 0) ++kind;
        taken_news_ &= ~(NewsSet{1} << kind);
        return NewsKey(static_cast<News>(kind));
      }
      if (!WaitForInputUntilUs(deadline, listen)) {
        // No deadline and nothing will come (a script that ended): as NextKey.
        return deadline == kNoDeadline ? NextKey() : kNoInput;
      }
    }
  }

  // The radio's news alone, as it ends the wait and is taken: true for a key,
  // false for the news or the deadline.
  bool WaitForKeyOrNewsUntilUs(uint64_t deadline) {
    if (!WaitForInputUntilUs(deadline, NewsBit(News::kRadio))) return false;
    if (KeyPressed()) return true;
    TakeNews(NewsBit(News::kRadio));
    return false;
  }

 private:
  NewsSet taken_news_ = 0;  // taken from the platform, not yet handed out
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void ToneOn(unsigned hz) = 0;
  virtual void ToneOff() = 0;
};

class Timer {
 public:
  virtual ~Timer() = default;
  virtual uint64_t NowUs() = 0;                     // monotonic microseconds
  uint64_t NowMs() { return NowUs() / 1000; }
  virtual void WaitUntilUs(uint64_t deadline) = 0;  // returns at the deadline, not before
  // On for the stretches whose waits time the keying (a message, a character
  // of the keyboard sender): a platform may run the thread at real time then,
  // and only then, since the keys' echo is quicker without it.
  virtual void SetTimingCritical(bool on) { (void)on; }
  void WaitMs(unsigned ms) { WaitUntilUs(NowUs() + uint64_t{ms} * 1000); }
};

struct DateTime {
  int year = 2001, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime NowUtc() = 0;
  // Microseconds until NowUtc's second changes (1 to 1,000,000).
  virtual uint32_t UsToNextSecond() = 0;
  virtual uint32_t RandomSeed() = 0;
};

class Memory {
 public:
  virtual ~Memory() = default;
  virtual uint32_t LargestFreeBlock() = 0;  // bytes the program may still use
};

// The control byte of a keying port (serial modem-control or parallel control
// register). Bit meanings are the keyer's business; the line only carries them.
class KeyingLine {
 public:
  virtual ~KeyingLine() = default;
  virtual uint8_t Read() = 0;
  virtual void Write(uint8_t value) = 0;
};

// Port choices as numbered in the setup screen: 1..4 COM1..COM4, 5..6 LPT1..LPT2, 7 NONE.
class KeyingPorts {
 public:
  virtual ~KeyingPorts() = default;
  // nullptr for NONE, or when the device cannot be opened (error then says which and why).
  virtual std::unique_ptr<KeyingLine> Open(int choice, std::string& error) = 0;
};

// Recorded messages for SSB. Without a player nothing is sent in SSB.
struct VoiceKeying {
  VoicePlayer* player = nullptr;
  VoiceRecorder* recorder = nullptr;  // null: messages cannot be recorded here
  // The ZOTA Enter style plays its messages in SSB too; off, Enter moves
  // between the fields and logs without sending, as it always has in SSB.
  bool enter_sends = false;
};

struct Platform {
  TextScreen& screen;
  Keyboard& keyboard;
  Speaker& speaker;
  Timer& timer;
  Clock& clock;
  Memory& memory;
  KeyingPorts& ports;
  Rig& rig;
  Dashboard& dashboard;
  // The station's shared log across PCs; null for the single-PC logger.
  StationLink* station = nullptr;
  // The station's serial counter; null when numbers are not shared with
  // other PCs (or no server is set).
  SerialCounter* serials = nullptr;
  VoiceKeying voice{};
  // Broadcasts of QSOs and the radio for other tools; null when none are asked for.
  Datagrams* datagrams = nullptr;
  // Who this PC is to the station's other tools and PCs.
  struct Identity {
    std::string host_name;      // the machine's name on the network
    std::string operator_call;  // as kolvarn.cfg names it; empty: the log's own call
    CodePage code_page = CodePage::k437;  // of the log's texts
  } identity{};
};

}  // namespace kolvarn
