// Process signals for the Linux platform. Handlers do only async-signal-safe
// work: they note the signal, wake the main thread through a pipe and drop any
// open keying line at once. The main thread then ends the program in the
// normal way at its next wait (see TerminationSignal). If it does not get
// there within two seconds, or a second signal comes, the handler restores the
// terminal from a prepared copy of its settings and exits.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

#include "platform/input.h"

namespace kolvarn::linux_platform {

enum class LineKind : int { kSerial = 1, kParallel = 2 };

// Installs the handlers: every signal that would end the process asks for a
// normal end; crash signals restore the terminal before they take effect;
// SIGTSTP puts the terminal back before stopping, SIGCONT and SIGWINCH are
// noted; SIGPIPE and SIGXFSZ are ignored (the write reports the error).
// Returns the read end of the wake-up pipe, or -1.
int InstallSignalHandlers();
void RestoreDefaultSignalHandlers();

// 0, or the signal that asked the program to end.
int TerminationSignal();
// Forgets a termination request (for a new run in the same process, as tests do).
void ClearTermination();
// Notes a hang-up found by the main thread (terminal gone) like SIGHUP.
void NoteHangup();
// True once per SIGWINCH.
bool TakeResize();
// True once after the program was continued from a stop.
bool TakeContinued();
// Empties the wake-up pipe.
void DrainWakePipe();
// Notes news of a kind for the main thread (from any thread) and wakes its
// wait; a wait for a key or that news then ends at once.
void NoteNews(News kind);
// The radio's news (a new reading).
void WakeMainThread();
// Whether news of a kind in the set is noted; never blocks.
bool HasNews(NewsSet of);
// Takes the news of the kinds in the set: each kind noted once since it was
// last taken is in the result once.
NewsSet TakeNews(NewsSet of);
// True once for any news noted since the last call.
inline bool TakeNews() { return TakeNews(kAllNews) != 0; }

// What the emergency path needs to put the terminal back: its fd, the saved
// settings and the bytes that leave the alternate screen and reset attributes.
void SetEmergencyTerminal(int fd, const termios& saved, std::string_view reset_bytes);
void ClearEmergencyTerminal();

// Keying lines the handler idles at once: returns a slot, or -1 when full.
int RegisterKeyingLine(int fd, LineKind kind, uint8_t idle_value);
void UnregisterKeyingLine(int slot);

}  // namespace kolvarn::linux_platform
