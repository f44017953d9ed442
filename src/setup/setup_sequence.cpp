#include "setup/setup_sequence.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "keyer/cw_keyer.h"
#include "logfile/frequency_file.h"
#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "screen/screen_kit.h"
#include "setup/log_head_prompts.h"
#include "logfile/replay.h"
#include "platform/files.h"
#include "rules/call_analysis.h"
#include "setup/config.h"

namespace kolvarn {

namespace {

std::string LogPath(const Program& p) { return LogFilePath(p.setup); }
std::string BackupPath(const Program& p) { return BackupFilePath(p.setup); }

[[noreturn]] void EndKeepingLog(Program& p, const std::string& reason, const std::string& log) {
  ClearScreen(p.screen);
  throw ProgramExit{2, reason + "\nkolvarn: " + log + " was left as it was; nothing has been changed."};
}

// The path with every link and "..", or the path itself when it cannot be resolved.
std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string real(resolved);
  std::free(resolved);
  return real;
}

// The folder holding the file a path finally names.
std::string RealFolderOf(const std::string& path) {
  const std::string real = RealPath(path);
  const auto slash = real.rfind('/');
  if (slash == std::string::npos) return RealPath(".");
  return RealPath(slash == 0 ? "/" : real.substr(0, slash));
}

// A log that cannot be used is refused at once, before any other screen and
// before anything is written: one that is there but cannot be read must not
// be taken for a missing one (the next step would start a new, empty log in
// its place), and one that cannot be replaced whole would fail only at the end.
// A log linked into another folder locks that folder as well, so that two
// contest folders sharing one log are never run at once.
void CheckLog(Program& p, const std::string& log) {
  if (const std::string problem = LogFileProblem(log); !problem.empty()) {
    EndKeepingLog(p, "kolvarn: the log " + log + " cannot be used: " + problem, log);
  }
  if (FileExists(log) && ::access(log.c_str(), R_OK) != 0) {
    const int e = errno;
    EndKeepingLog(p, "kolvarn: the log " + log + " exists but cannot be read: " + std::strerror(e),
                  log);
  }
  const std::string folder = RealFolderOf(log);
  if (folder == RealPath(".")) return;
  std::string error;
  p.log_folder_lock = FolderLock::Take(folder, error, "the folder " + folder + ", where " + log + " links to,");
  if (!p.log_folder_lock) EndKeepingLog(p, "kolvarn: " + error, log);
}

// Writes a file durably; a failure ends the program with the old log untouched.
void WriteKeepingLog(Program& p, const std::string& path, const std::string& content,
                     const std::string& log, LinkUse links) {
  try {
    ClearAttributes(path);
    ReplaceFileDurably(path, content, links);
  } catch (const ProgramExit& e) {
    EndKeepingLog(p, e.message, log);
  }
}

// The numeric sent serial follows the sent text whatever set it (MOLV.ini, the
// prompt or the replay), so a skipped prompt cannot restart the count at 001.
void SyncSentSerial(Program& p) {
  const std::string& text = p.setup.SentNumber;
  if (p.contest.FixedExchange || text.empty() || text[0] < '0' || text[0] > '9') return;
  int value = 0;
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (value >= 1 && value <= 9999) p.op.SentSerial = static_cast<uint16_t>(value);
}

}  // namespace

void StartNewLog(Program& p) { StartNewLog(p, LogPath(p)); }

void StartNewLog(Program& p, const std::string& old_log) {
  const std::string log = LogPath(p);
  std::string content = FormatLogHeader(p.setup);
  ReplayResult replayed;
  std::optional<std::string> side;
  if (p.progress.LogExists) {
    const std::optional<std::string> old = ReadWholeFile(old_log);
    if (!old) EndKeepingLog(p, "kolvarn: the log " + old_log + " cannot be read", old_log);
    replayed = ReplayLog(p, *old, content);
    // The backup is a complete copy before the log itself is replaced, and
    // the side file as it was goes beside it.
    WriteKeepingLog(p, BackupPath(p), *old, old_log, LinkUse::kReplaceLink);
    side = ReadWholeFile(FrequencyFileOf(old_log));
    if (side) WriteKeepingLog(p, FrequencyBackupOf(log), *side, old_log, LinkUse::kReplaceLink);
  }
  WriteKeepingLog(p, log, content, p.progress.LogExists ? old_log : log, LinkUse::kWriteThrough);
  NoteLogWritten(p);
  // The side file of frequencies is matched to every replayed QSO, listed or
  // kept in the file only, and written again for the new log, so it holds
  // exactly the log's QSOs.
  if (side) {
    ReplaceFrequencyFile(log, MatchSideFile(p.contest, replayed.Keys, *side));
  } else {
    RewriteFrequencyFile(log, p.contest);
  }
}

void RunSetup(Program& p) {
  SetupProgress& g = p.progress;
  g.SetupScore = 0;
  g.LogExists = false;
  ReadConfiguration(p.setup, g.SetupScore);
  ShowGreeting(p);
  g.SetupState = 1;
  std::string old_log;
  while (g.SetupState <= 7) {
    switch (g.SetupState) {
      case 1: {
        const std::string before = p.setup.OwnCall;
        const std::string sent_before = p.setup.SentNumber;
        const int score_before = g.SetupScore;
        StationScreen(p);
        if (p.setup.OwnCall != before) p.setup.SentNumber.clear();
        p.log_folder_lock.reset();
        CheckLog(p, LogPath(p));
        g.LogExists = false;
        // The head may name another station and so change the log's name.
        old_log = LogPath(p);
        if (!ReadLogHeader(p)) {  // Esc: back to the station field as it was
          p.setup.OwnCall = before;
          p.setup.SentNumber = sent_before;
          g.SetupScore = score_before;
          g.SetupState = 1;
          break;
        }
        if (LogPath(p) != old_log) {
          if (const std::string problem = LogFileProblem(LogPath(p)); !problem.empty()) {
            EndKeepingLog(p, "kolvarn: the log " + LogPath(p) + " cannot be used: " + problem, old_log);
          }
        }
        if (g.SetupScore < 5) g.SetupState = 2;
        AnalyseOwnCall(p.contest, p.ref, p.setup.OwnCall, p.setup.SentNumber);
        break;
      }
      case 2: EntryScreen(p); break;
      case 3: NameScreen(p); break;
      case 4: EmailScreen(p); break;
      case 5: AddressScreen(p); break;
      case 6: LoggingScreen(p); break;
      default:
        if (p.setup.LoggingMode == kOperating) {
          CwPortScreen(p);
        } else {
          p.setup.CwPort = 7;
          g.SetupState = 8;
        }
        break;
    }
  }
  ClearWindow(p.screen, setup_area::kPreviousHintClear, role::kScreenBackground, role::kSetupLabel);
  // Skipped screens leave the category text at its built-in value; the head of
  // the new log must name the category the index stands for.
  if (p.setup.EntryCategoryIndex >= 1 && p.setup.EntryCategoryIndex <= 15)
    p.setup.EntryCategory = std::string(kEntryCategories[p.setup.EntryCategoryIndex - 1]);
  StartNewLog(p, old_log);
  if (g.SetupState < kPreviousSetup || p.setup.SentNumber.empty()) AskSentExchange(p);
  SyncSentSerial(p);
  SetUpKeyerPort(p);
}

}  // namespace kolvarn
