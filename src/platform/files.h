// Plain-file helpers in the current directory. Every failure after a file was
// opened is fatal (FatalIoError); the safe-replace helpers never leave a
// half-written file under the final name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kolvarn {

// Ends the program with a message naming the file and the reason (errno text).
[[noreturn]] void FatalIoError(std::string_view path, int error_number, std::string_view action);

// Splits file content into lines at CR LF, LF or a lone CR; no line ends in the result.
std::vector<std::string> SplitLines(std::string_view content);

// The largest file the program reads: ten times a log of 20,000 QSOs, far
// beyond any reference file or settings file.
inline constexpr size_t kMaxInputBytes = 16u << 20;

// Whole file, or nullopt when it cannot be opened (or is a folder). A read
// error after opening is fatal, and so is anything but a regular file (a
// FIFO would hang the start, a device could fill the memory) or a file
// larger than kMaxInputBytes: the message says what was refused.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Text quoted from a file, fit to be shown on a terminal: control bytes
// (and DEL) become \xNN, so a message can never set the terminal's title or
// move its cursor. Applying it twice changes nothing more. keep_newlines leaves the line
// breaks of a message of several lines.
std::string Printable(std::string_view text, bool keep_newlines = false);


// A file that refused to be read or written: the message for the operator, and
// the reason alone for a caller that says which file in its own words.
struct FileRefused : ProgramExit {
  std::string reason;
};

// What a replacement does with a symbolic link in place of the file.
enum class LinkUse {
  // The name gets a file of its own and whatever the link named is left
  // alone: a backup linked to /dev/null, or a folder received from someone
  // else whose files link to the user's own.
  kReplaceLink,
  // The log: an operator may keep it elsewhere and link to it, so the file
  // the link names is replaced and the link stays (never two diverging
  // copies). Only ever a regular file with no other name.
  kWriteThrough,
};

// Writes content under a temporary name in the same directory, flushes it to the
// disk and renames it over path: a crash leaves either the old or the new file.
// With kWriteThrough, what LogFileProblem finds is refused (FileRefused).
void ReplaceFileDurably(const std::string& path, std::string_view content,
                        LinkUse links = LinkUse::kReplaceLink);

// The same for a file whose loss is not fatal (a voice recording): a symbolic
// link in its place is replaced, never written through. error is 0 when done,
// otherwise the errno of what failed ("write" or "replace").
struct ReplaceFailure {
  int error = 0;
  const char* what = "";
};
ReplaceFailure ReplaceFileAt(const std::string& path, std::string_view content);

// Appends bytes, then flushes them to the disk and closes the file, so that they
// survive a crash or a power cut the moment this returns. Fatal on any error.
// Anything but a regular file is refused; with kReplaceLink a symbolic link is
// replaced by a new file, with kWriteThrough the log's checks apply.
void AppendDurably(const std::string& path, std::string_view bytes,
                   LinkUse links = LinkUse::kReplaceLink);

// Appends bytes as they are, without flushing them to the disk; any error is
// ignored. For a trace that must never stop or slow the program.
void AppendTrace(const std::string& path, std::string_view bytes);

// Why path cannot be the log that is replaced and appended to, or empty when it
// can: absent, or a writable regular file with one name, directly or through
// a symbolic link. Renaming a new file over a file with other names would
// leave them holding the old QSOs unseen, and a file made read-only is kept
// so on purpose: it is not made writable behind the operator's back.
std::string LogFileProblem(const std::string& path);

// Makes a read-only file writable again (the DOS "clear attributes"); errors
// ignored. A symbolic link is left alone, and so is what it names.
void ClearAttributes(const std::string& path);

bool FileExists(const std::string& path);

// The folder part of a path: "." for a bare name, "/" for a file at the root.
std::string DirectoryOf(const std::string& path);

// A file held open for reading, so that its content can still be read after
// the file has been renamed or deleted under its name.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile() { Release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Holds the regular file the name leads to now; false (holding nothing) when
  // there is none.
  bool Hold(const std::string& path);
  void Release();
  // The name still leads to the held file.
  bool Holds(const std::string& path) const;
  // The held file's size now, or -1 when nothing is held.
  int64_t Size() const;
  // The held file's whole content; nullopt when nothing is held, it cannot be
  // read or it is larger than kMaxInputBytes.
  std::optional<std::string> Read() const;

 private:
  int fd_ = -1;
};

}  // namespace kolvarn
