// The report page's files, carried in the program (generated at build time
// from src/report/web and the charting library installed there with npm).
#pragma once

#include <span>
#include <string_view>

namespace kolvarn {

// A file as consecutive pieces.
using AssetChunks = std::span<const std::string_view>;

AssetChunks ReportPageTemplate();  // report.html
AssetChunks ReportPageScript();    // report.js
AssetChunks ReportChartLibrary();  // echarts.min.js

}  // namespace kolvarn
