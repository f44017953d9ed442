// The whole working state of one run of the logger, gathered in one place.
// Operations are plain functions that take it by reference; a test builds a
// fresh Program on the fake platform and throws it away.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/broadcast_state.h"
#include "model/records.h"
#include "model/keyer_types.h"
#include "platform/platform.h"
#include "model/contest_state.h"
#include "model/reference_data.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "model/rig_state.h"
#include "model/shared_log_state.h"
#include "model/serial_book.h"
#include "model/station_roster.h"
#include "model/talk_state.h"


namespace kolvarn {

struct Program {
  explicit Program(Platform& p) : platform(p), screen(p.screen) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Platform& platform;
  TextScreen& screen;

  OperatingState op;
  EntryLine entry;
  StationSetup setup;
  KeyerState keyer;
  ClockState clock;
  RateGraphState rate;
  HelpState help;
  SetupProgress progress;

  ContestState contest;
  ReferenceTables ref;

  MorseTable morse;
  CwMessages messages;
  KeyerPort port;
  SenderState sender;
  RigState rig;
  SharedLogState shared;
  SerialBook serials;
  BroadcastState broadcast;
  StationRosterState roster;
  TalkState talk;

  // The log as last written, held open with its size then: should the file be
  // moved away or deleted, its content is still there to be written back.
  HeldFile held_log;
  int64_t held_log_size = -1;
  // The lock of the folder the log's file really lives in, when a link puts it
  // outside the contest folder: two folders linked to one log are one contest.
  std::unique_ptr<FolderLock> log_folder_lock;
  // What the platform found wrong while starting (an ignored kolvarn.cfg
  // line, a sound device that did not open): shown over the title screen.
  std::vector<std::string> start_notices;
  // What the live dashboard's views share while it does not change: the QSOs
  // last handed over (the clock's tick reuses them instead of a new copy) and
  // the reference tables, read once at start-up.
  struct DashboardFeed {
    std::shared_ptr<const std::vector<Qso>> qsos;
    std::shared_ptr<const ReferenceTables> ref;
    CodePage page = CodePage::k437;  // of the log's texts
  } dashboard;
};

}  // namespace kolvarn
