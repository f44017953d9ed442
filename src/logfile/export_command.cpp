/*
 * Carries an export from the arguments to the exit status. The command line is checked first, then
 * the log is read, frequencies and PC names are attached to its QSOs, and one of the two
 * formatters makes the text. That text is complete before the first byte goes to `out`, so an
 * error found earlier writes nothing there. Warnings go to `err` and leave the exit status alone.
 * Settings from kolvarn.cfg beside the log fill in what the command line left open.
 */
#include "logfile/export_command.h"

#include <optional>

#include "logfile/export_checks.h"
#include "logfile/export_formats.h"
#include "logfile/export_log.h"
#include "logfile/export_score.h"
#include "logfile/frequency_file.h"
#include "platform/codepage.h"
#include "platform/command_line.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace kolvarn {

namespace {

constexpr std::string_view kUsage =
    "Usage: kolvarn-export [--dxcc FILE] [--codepage 437|866] FORMAT LOGFILE\n"
    "Writes a KOLVARN DX CONTEST log to standard output in another format.\n"
    "\n"
    "Formats:\n"
    "  cabrillo   Cabrillo 3.0, for the contest committee\n"
    "  adif       ADIF 3.1, for general logbooks and QSL services\n"
    "\n"
    "Options:\n"
    "  --dxcc FILE  the DXCC entity list to score with (default: DXCC.lst\n"
    "               in the log's directory)\n"
    "  --codepage 437|866\n"
    "               the code page the log's text is in, for the UTF-8\n"
    "               of the Cabrillo file (default: CODEPAGE of kolvarn.cfg\n"
    "               in the log's directory, else 437)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Examples:\n"
    "  kolvarn-export cabrillo DL1ABC.log > DL1ABC.cbr\n"
    "  kolvarn-export adif DL1ABC.log > DL1ABC.adi\n";

// The optional members keep "not given" apart from a given value: a DXCC file named by the user
// must be readable, the default one may be absent, and a given code page overrides kolvarn.cfg.
struct Arguments {
  std::string Format;
  std::string LogPath;
  std::optional<std::string> DxccPath;
  std::optional<CodePage> Page;
};

// An unknown name gives no value, and the caller decides: the command line makes it a usage error,
// kolvarn.cfg keeps the page it had.
std::optional<CodePage> CodePageNamed(std::string_view name) {
  if (name == "437") return CodePage::k437;
  if (name == "866") return CodePage::k866;
  return std::nullopt;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  // A '\r' is taken off the back only; it is what remains of a CR LF line end after the split at
  // '\n'.
  return s;
}

// What the export takes from the program's kolvarn.cfg beside the log: the
// code page the logger showed (the one the head's text was typed in) and the
// operators of the station, which the log itself does not hold.
struct FolderSettings {
  CodePage Page = CodePage::k437;
  std::string StationName;               // STATION_NAME: this PC in a station of several
  std::optional<std::string> Operators;  // the calls, normalised
  int OperatorsLine = 0;                 // the line of an OPERATORS value that is no list of calls
};

FolderSettings SettingsOfFolder(const std::string& dir) {
  std::optional<std::string> cfg;
  try {
    // A ProgramExit from this read is caught, so a folder without a readable kolvarn.cfg yields
    // the default settings and the export goes on.
    cfg = ReadWholeFile(dir + "/kolvarn.cfg");
  } catch (const ProgramExit&) {
  }
  FolderSettings settings;
  if (!cfg) return settings;
  std::string_view rest = *cfg;
  int number = 0;
  while (!rest.empty()) {
    ++number;
    const size_t end = rest.find('\n');
    // Without a final newline, end is npos and substr takes all that is left; the next statement
    // then empties rest and ends the loop.
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // The comment goes before the search for '=', so a line such as "# CODEPAGE = 866" sets
    // nothing.
    line = line.substr(0, line.find('#'));
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string name(Trimmed(line.substr(0, eq)));
    // Names match in either case; the values are passed on as written.
    for (char& c : name) c = ToUpper(c);
    const std::string_view value = Trimmed(line.substr(eq + 1));
    if (name == "CODEPAGE") {
      if (const std::optional<CodePage> named = CodePageNamed(value)) settings.Page = *named;
    } else if (name == "STATION_NAME") {
      settings.StationName = std::string(value);
    } else if (name == "OPERATORS") {
      settings.Operators = ParseOperators(value);
      settings.OperatorsLine = settings.Operators ? 0 : number;
    }
  }
  return settings;
}

int UsageError(std::ostream& err, std::string_view message) {
  // The qualification is needed: the plain name would find this two-argument function instead of
  // the shared one.
  kolvarn::UsageError(err, "kolvarn-export", message);
  return kExportUsageError;
}

}  // namespace

CodePage CodePageOfFolder(const std::string& dir) { return SettingsOfFolder(dir).Page; }

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const QsoPcFinder& find_pcs) {
  Arguments parsed;
  std::vector<std::string> positional;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are positional, and so is everything after "--", which lets
    // a log name begin with a dash.
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      out << kUsage;
      // Flushed before the stream is tested, so that a write error held back by buffering still
      // reaches the exit status.
      out.flush();
      return out ? kExportOk : kExportFileError;
    } else if (arg == "--version" || arg == "-V") {
      out << "kolvarn-export " << KOLVARN_VERSION << "\n";
      out.flush();
      return out ? kExportOk : kExportFileError;
    } else if (arg == "--dxcc") {
      if (i + 1 >= args.size()) return UsageError(err, "option '--dxcc' needs a file name");
      // The next argument is taken as it is, even if it begins with a dash, and stepping i keeps
      // the loop from reading it again.
      parsed.DxccPath = args[++i];
    } else if (arg.rfind("--dxcc=", 0) == 0) {
      parsed.DxccPath = arg.substr(7);
    } else if (arg == "--codepage" || arg.rfind("--codepage=", 0) == 0) {
      std::string name;
      // "--codepage" has 10 characters, so a longer argument is the "=" form with its value from
      // position 11. "--codepage=" gives an empty name, refused below as unknown.
      if (arg.size() > 10) {
        name = arg.substr(11);
      } else if (i + 1 < args.size()) {
        name = args[++i];
      } else {
        return UsageError(err, "option '--codepage' needs 437 or 866");
      }
      parsed.Page = CodePageNamed(name);
      if (!parsed.Page) return UsageError(err, "unknown code page '" + name + "' (437 or 866)");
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
    err << "kolvarn-export: cannot read " << Printable(parsed.LogPath) << ": " << Printable(why) << "\n";
    return kExportFileError;
  }
  ExportLog log = ReadExportLog(*content);
  // The radio's frequencies, when the program kept them beside the log.
  if (const std::optional<std::string> side = ReadInput(FrequencyFileOf(parsed.LogPath), why)) {
    AttachFrequencies(log, *side);
  }
  if (log.Head.Station.empty()) {
    err << "kolvarn-export: " << Printable(parsed.LogPath)
        << ": not a contest log (no \"Station  :\" line in its head)\n";
    return kExportFileError;
  }
  const auto warn = [&](const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
      err << "kolvarn-export: " << Printable(parsed.LogPath) << ": " << Printable(warning) << "\n";
    }
  };
  warn(log.Warnings);
  warn(DateWarnings(log));
  const FolderSettings settings = SettingsOfFolder(DirectoryOf(parsed.LogPath));
  // The test for an empty log also guards the front() that supplies the year.
  if (find_pcs && !log.Qsos.empty()) {
    std::vector<Qso> qsos;
    std::vector<int> lines;
    for (const ExportQso& qso : log.Qsos) {
      // Both lists are filled together: lines[i] is the line of qsos[i], and the finder's Pc list
      // is read back by the same index.
      qsos.push_back(qso.Logged);
      lines.push_back(qso.LineNumber);
    }
    // The contest's year is the one its QSOs were logged in.
    const JournalQuery query{DirectoryOf(parsed.LogPath), settings.StationName, log.Head.Station,
                             log.Qsos.front().Logged.Year};
    QsoPcs pcs = find_pcs(query, qsos, lines);
    // The finder comes from the caller, so both lengths bound the loop; QSOs beyond a short list
    // keep their Pc as it was.
    for (size_t i = 0; i < pcs.Pc.size() && i < log.Qsos.size(); ++i) log.Qsos[i].Pc = std::move(pcs.Pc[i]);
    warn(pcs.Warnings);
    // These name their own journal, so the log's path is not put in front as warn() does.
    for (const std::string& warning : pcs.JournalWarnings) err << "kolvarn-export: " << Printable(warning) << "\n";
  }

  std::string text;
  if (parsed.Format == "cabrillo") {
    const std::string dxcc_path = parsed.DxccPath.value_or(DirectoryOf(parsed.LogPath) + "/DXCC.lst");
    std::optional<std::string> dxcc = ReadInput(dxcc_path, why);
    // Only a file asked for with --dxcc ends the export here; a missing default leads to the
    // warning below and a score from the built-in entities.
    if (!dxcc && parsed.DxccPath) {
      err << "kolvarn-export: cannot read " << Printable(dxcc_path) << ": " << Printable(why) << "\n";
      return kExportFileError;
    }
    if (!dxcc) {
      err << "kolvarn-export: " << Printable(dxcc_path)
          << " not found: the claimed score counts the built-in home-country entities only\n";
    }
    const CabrilloCategory category = CabrilloCategoryOf(log.Head.Entry);
    if (!category.Known) {
      err << "kolvarn-export: entry category \"" << Printable(log.Head.Entry)
          << "\" is not one of the contest's categories: no CATEGORY lines written\n";
    }
    warn(CategoryWarnings(log));
    warn(CabrilloTextWarnings(log));
    const std::string cfg_path = DirectoryOf(parsed.LogPath) + "/kolvarn.cfg";
    if (settings.OperatorsLine != 0) {
      err << "kolvarn-export: " << Printable(cfg_path) << " line " << settings.OperatorsLine
          << ": OPERATORS is not a list of calls, ignored\n";
    }
    if (category.Operator == "MULTI-OP" && !settings.Operators) {
      err << "kolvarn-export: entry category " << Printable(log.Head.Entry)
          << " needs the operators: no OPERATORS line written (add OPERATORS = CALL CALL ... to "
          << Printable(cfg_path) << ")\n";
    }
    const ReferenceTables ref = ExportReferenceTables(dxcc);
    // The score is worked out from the log's own text, not from the ExportLog changed above.
    const int32_t claimed = ClaimedScore(*content, log.Head.Station, ref);
    // The log keeps the PC's 8-bit text; the committee's robot and any editor read UTF-8.
    const CodePage page = parsed.Page.value_or(settings.Page);
    // Conversion comes last because the formatter pads its columns by bytes, one per character in
    // the 8-bit text. In UTF-8 a letter may take several bytes, which would shift the columns.
    text = TextToUtf8(page, FormatCabrillo(log, claimed, settings.Operators.value_or("")));
  } else {
    // ADIF needs no code page: bytes outside printable ASCII become '?' anyway.
    warn(AdifTextWarnings(log));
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
