/*
 * Turns a command line into one report on `out`: the arguments are parsed to the end, the log is
 * read and must name its own call, then the code page and the entity list are settled and the
 * figures go out as bare JSON or inside the page. Both defaults come from the log's directory, so
 * they are resolved after the log path is known. Complaints go to `err`, which keeps a redirected
 * report free of them.
 */
#include "report/report_command.h"

#include <optional>

#include "logfile/export_command.h"
#include "logfile/export_score.h"
#include "platform/command_line.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "report/report_figures.h"
#include "report/report_json.h"
#include "report/report_page.h"

namespace kolvarn {

namespace {

constexpr int kOk = 0;
constexpr int kFileError = 1;

constexpr std::string_view kUsage =
    "Usage: kolvarn-report [--dxcc FILE] [--codepage 437|866] [--json] LOGFILE\n"
    "Writes the report of a KOLVARN DX CONTEST log to standard output: one HTML\n"
    "file with its charts, which opens offline in any browser.\n"
    "\n"
    "Options:\n"
    "  --dxcc FILE  the DXCC entity list to score with (default: DXCC.lst\n"
    "               in the log's directory)\n"
    "  --codepage 437|866\n"
    "               the code page the log's text is in (default: CODEPAGE\n"
    "               of kolvarn.cfg in the log's directory, else 437)\n"
    "  --json       write only the report's data, as JSON\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Example:\n"
    "  kolvarn-report DL1ABC.log > DL1ABC.html\n";

// Adds the program name. The call is qualified because this two-argument function hides the outer
// one inside the unnamed namespace.
int UsageError(std::ostream& err, std::string_view message) {
  return kolvarn::UsageError(err, "kolvarn-report", message);
}

}  // namespace

int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> positional;
  std::optional<std::string> dxcc_path;
  std::optional<CodePage> page;
  bool json_only = false;
  bool options_ended = false;
  // Options may stand before or after the log name, and a repeated one takes its last value.
  // --help and --version end the run where they are met, whatever follows them.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" count as names. After "--" everything does, so a log called
    // -x.log can be given as "-- -x.log".
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      out << kUsage;
      // The stream may hold the text back, so a failed write can stay unseen until the flush; the
      // state is tested after it.
      out.flush();
      return out ? kOk : kFileError;
    } else if (arg == "--version" || arg == "-V") {
      out << "kolvarn-report " << KOLVARN_VERSION << "\n";
      out.flush();
      return out ? kOk : kFileError;
    } else if (arg == "--json") {
      json_only = true;
    } else if (arg == "--dxcc") {
      if (i + 1 >= args.size()) return UsageError(err, "option '--dxcc' needs a file name");
      dxcc_path = args[++i];
    } else if (arg.rfind("--dxcc=", 0) == 0) {
      // "--dxcc=" with nothing behind it still sets the option, to an empty path, so the default
      // list is not tried.
      dxcc_path = arg.substr(7);
    } else if (arg == "--codepage" || arg.rfind("--codepage=", 0) == 0) {
      std::string name;
      // "--codepage" has 10 characters, so a longer argument carries "=" at index 10 and its value
      // from 11. "--codepage=" gives an empty name, which is refused below as unknown.
      if (arg.size() > 10) {
        name = arg.substr(11);
      } else if (i + 1 < args.size()) {
        name = args[++i];
      } else {
        return UsageError(err, "option '--codepage' needs 437 or 866");
      }
      if (name == "437") {
        page = CodePage::k437;
      } else if (name == "866") {
        page = CodePage::k866;
      } else {
        return UsageError(err, "unknown code page '" + name + "' (437 or 866)");
      }
    } else {
      return UsageError(err, "unknown option '" + arg + "'");
    }
  }
  if (positional.empty()) return UsageError(err, "no log file given");
  if (positional.size() > 1) return UsageError(err, "too many arguments");
  const std::string& log_path = positional[0];

  std::string why;
  const std::optional<std::string> content = ReadInput(log_path, why);
  if (!content) {
    err << "kolvarn-report: cannot read " << Printable(log_path) << ": " << Printable(why) << "\n";
    return kFileError;
  }
  ReportSource source = ReportSourceOfLog(*content);
  if (source.Station.Call.empty()) {
    err << "kolvarn-report: " << Printable(log_path)
        << ": not a contest log (no \"Station  :\" line in its head)\n";
    return kFileError;
  }
  // value_or evaluates its argument in any case, so the folder is looked at even when --codepage
  // decides.
  source.Page = page.value_or(CodePageOfFolder(DirectoryOf(log_path)));
  const std::string dxcc_file = dxcc_path.value_or(DirectoryOf(log_path) + "/DXCC.lst");
  const std::optional<std::string> dxcc = ReadInput(dxcc_file, why);
  // A list named by the user must be readable; a missing default costs just the warning below, and
  // scoring goes on without it.
  if (!dxcc && dxcc_path) {
    err << "kolvarn-report: cannot read " << Printable(dxcc_file) << ": " << Printable(why) << "\n";
    return kFileError;
  }
  if (!dxcc) {
    err << "kolvarn-report: " << Printable(dxcc_file)
        << " not found: the claimed score counts the built-in home-country entities only\n";
  }
  const ReferenceTables ref = ExportReferenceTables(dxcc);
  const std::string json = ReportDataJson(source, ref);
  out << (json_only ? json + "\n" : ReportPage(json));
  out.flush();
  if (!out) {
    err << "kolvarn-report: cannot write the output\n";
    return kFileError;
  }
  return kOk;
}

}  // namespace kolvarn
