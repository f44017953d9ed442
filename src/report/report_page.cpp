/*
 * Builds the finished HTML text in memory from the embedded template, chart library and page
 * script. Both public functions make only the data element and hand it to Page, which splices it
 * between the fixed pieces. The inlined variant puts the JSON inside that element; the live
 * variant leaves the element empty and carries the URL and interval as attributes.
 */
#include "report/report_page.h"

#include "report/report_assets.h"

namespace kolvarn {

namespace {

constexpr std::string_view kChartsMark = "<!-- kolvarn:echarts -->";
constexpr std::string_view kDataMark = "<!-- kolvarn:data -->";
constexpr std::string_view kPageMark = "<!-- kolvarn:page -->";

void Append(std::string& out, AssetChunks chunks) {
  for (const std::string_view c : chunks) out += c;
}

std::string Joined(AssetChunks chunks) {
  std::string out;
  Append(out, chunks);
  return out;
}

// Inside <script> only "</" could end the element early; in JSON a '<' can
// stand only inside a string, where \u003c means the same.
void AppendScriptSafeJson(std::string& out, std::string_view json) {
  for (const char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
}

// Escapes for a double-quoted attribute value: "d.json?a=1&b=2" is written as
// "d.json?a=1&amp;b=2", which the browser turns back into the original.
void AppendAttribute(std::string& out, std::string_view value) {
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

// The template with its three marks replaced: the library, the data element, the page's script.
std::string Page(const std::string& data_element) {
  const std::string tpl = Joined(ReportPageTemplate());
  std::string out;
  out.reserve(tpl.size() + data_element.size() + 1300000);
  // The template must hold all three marks in the order charts, data, page: the pieces between
  // them are cut by subtracting these positions. They are searched in the template alone, so
  // mark-like text in the data is never replaced.
  const size_t charts = tpl.find(kChartsMark);
  const size_t data = tpl.find(kDataMark);
  const size_t page = tpl.find(kPageMark);
  out.append(tpl, 0, charts);
  out += "<script>";
  Append(out, ReportChartLibrary());
  out += "</script>\n";
  out.append(tpl, charts + kChartsMark.size(), data - charts - kChartsMark.size());
  out += data_element;
  out.append(tpl, data + kDataMark.size(), page - data - kDataMark.size());
  out += "<script>";
  Append(out, ReportPageScript());
  out += "</script>";
  out.append(tpl, page + kPageMark.size());
  return out;
}

}  // namespace

std::string ReportPage(std::string_view data_json) {
  std::string element = "<script type=\"application/json\" id=\"report-data\">";
  AppendScriptSafeJson(element, data_json);
  element += "</script>";
  return Page(element);
}

std::string LiveReportPage(std::string_view data_url, int refresh_ms) {
  std::string element = "<script type=\"application/json\" id=\"report-data\" data-live-url=\"";
  AppendAttribute(element, data_url);
  element += "\" data-refresh-ms=\"" + std::to_string(refresh_ms) + "\"></script>";
  return Page(element);
}

}  // namespace kolvarn
