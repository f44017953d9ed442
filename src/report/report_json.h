// The report's data as one JSON object: what the report page draws, from the
// figures of the log. Every text from the log (calls, exchanges, head values)
// is outside input: it is converted to UTF-8 and escaped so that the JSON can
// stand inside an HTML <script> element as it is.
#pragma once

#include <string>
#include <string_view>

#include "model/reference_data.h"
#include "platform/codepage.h"
#include "report/report_figures.h"

namespace kolvarn {

// The JSON string literal of a UTF-8 text, quotes included: control
// characters, '<', '>', '&' and U+2028/U+2029 as \u escapes.
std::string JsonString(std::string_view utf8);

std::string ReportFiguresJson(const ReportFigures& figures, CodePage page);

// The QSOs scored again and their figures, as JSON.
std::string ReportDataJson(const ReportSource& source, const ReferenceTables& ref);

}  // namespace kolvarn
