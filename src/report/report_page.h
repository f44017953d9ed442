// The report page: one HTML file holding its styles, the charting library and
// the page's script, so it opens offline in any browser. It shows the data
// inlined into it, or, served live, fetches the data from a URL every few
// seconds and draws it again.
#pragma once

#include <string>
#include <string_view>

namespace kolvarn {

inline constexpr int kLiveRefreshMs = 5000;

// The page with the data (a JSON object, ReportDataJson) inlined.
std::string ReportPage(std::string_view data_json);

// The page that fetches its data from data_url (relative to the page, e.g.
// "data.json") every refresh_ms milliseconds.
std::string LiveReportPage(std::string_view data_url, int refresh_ms = kLiveRefreshMs);

}  // namespace kolvarn
