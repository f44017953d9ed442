#include "logfile/export_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "logfile/export_formats.h"
#include "logfile/export_log.h"
#include "logfile/export_score.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace kolvarn {

namespace {

constexpr std::string_view kUsage =
    "Usage: kolvarn-export [--dxcc FILE] FORMAT LOGFILE\n"
    "Writes a KOLVARN DX CONTEST log to standard output in another format.\n"
    "\n"
    "Formats:\n"
    "  cabrillo   Cabrillo 3.0, for the contest committee\n"
    "  adif       ADIF 3.1, for general logbooks and QSL services\n"
    "\n"
    "Options:\n"
    "  --dxcc FILE  the DXCC entity list to score with (default: DXCC.lst\n"
    "               in the log's directory)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Examples:\n"
    "  kolvarn-export cabrillo DL1ABC.log > DL1ABC.cbr\n"
    "  kolvarn-export adif DL1ABC.log > DL1ABC.adi\n";

struct Arguments {
  std::string Format;
  std::string LogPath;
  std::optional<std::string> DxccPath;
};

int UsageError(std::ostream& err, std::string_view message) {
  err << "kolvarn-export: " << message << "\n"
      << "Try 'kolvarn-export --help' for more information.\n";
  return kExportUsageError;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The whole file, or a message saying why it cannot be read.
std::optional<std::string> ReadInput(const std::string& path, std::string& why) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    why = std::strerror(EISDIR);
    return std::nullopt;
  }
  try {
    errno = 0;
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content) why = std::strerror(errno != 0 ? errno : EACCES);
    return content;
  } catch (const ProgramExit& e) {
    why = e.message;
    return std::nullopt;
  }
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments parsed;
  std::vector<std::string> positional;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      out << kUsage;
      out.flush();
      return out ? kExportOk : kExportFileError;
    } else if (arg == "--version" || arg == "-V") {
      out << "kolvarn-export " << KOLVARN_VERSION << "\n";
      out.flush();
      return out ? kExportOk : kExportFileError;
    } else if (arg == "--dxcc") {
      if (i + 1 >= args.size()) return UsageError(err, "option '--dxcc' needs a file name");
      parsed.DxccPath = args[++i];
    } else if (arg.rfind("--dxcc=", 0) == 0) {
      parsed.DxccPath = arg.substr(7);
    } else {
      return UsageError(err, "unknown option '" + arg + "'");
    }
  }
  if (positional.empty()) return UsageError(err, "no format given (cabrillo or adif)");
  parsed.Format = positional[0];
  if (parsed.Format != "cabrillo" && parsed.Format != "adif") {
    return UsageError(err, "unknown format '" + parsed.Format + "' (cabrillo or adif)");
  }
  if (positional.size() < 2) return UsageError(err, "no log file given");
  if (positional.size() > 2) return UsageError(err, "too many arguments");
  parsed.LogPath = positional[1];

  std::string why;
  const std::optional<std::string> content = ReadInput(parsed.LogPath, why);
  if (!content) {
    err << "kolvarn-export: cannot read " << parsed.LogPath << ": " << why << "\n";
    return kExportFileError;
  }
  const ExportLog log = ReadExportLog(*content);
  if (log.Head.Station.empty()) {
    err << "kolvarn-export: " << parsed.LogPath
        << ": not a contest log (no \"Station  :\" line in its head)\n";
    return kExportFileError;
  }
  for (const std::string& warning : log.Warnings) {
    err << "kolvarn-export: " << parsed.LogPath << ": " << warning << "\n";
  }

  std::string text;
  if (parsed.Format == "cabrillo") {
    const std::string dxcc_path = parsed.DxccPath.value_or(DirectoryOf(parsed.LogPath) + "/DXCC.lst");
    std::optional<std::string> dxcc = ReadInput(dxcc_path, why);
    if (!dxcc && parsed.DxccPath) {
      err << "kolvarn-export: cannot read " << dxcc_path << ": " << why << "\n";
      return kExportFileError;
    }
    if (!dxcc) {
      err << "kolvarn-export: " << dxcc_path
          << " not found: the claimed score counts the built-in home-country entities only\n";
    }
    const CabrilloCategory category = CabrilloCategoryOf(log.Head.Entry);
    if (!category.Known) {
      err << "kolvarn-export: entry category \"" << log.Head.Entry
          << "\" is not one of the contest's categories: no CATEGORY lines written\n";
    }
    const ReferenceTables ref = ExportReferenceTables(dxcc);
    const int32_t claimed = ClaimedScore(*content, log.Head.Station, ref);
    text = FormatCabrillo(log, claimed);
  } else {
    text = FormatAdif(log);
  }
  out << text;
  out.flush();
  if (!out) {
    err << "kolvarn-export: cannot write the output\n";
    return kExportFileError;
  }
  return kExportOk;
}

}  // namespace kolvarn
