# The report page's files go into the report layer as a generated source. The
# charting library comes from the npm registry, pinned by package-lock.json and
# installed into the build tree with `npm ci` (once: a stamp keeps the time,
# since npm gives the installed files their packed, old dates).
find_program(KOLVARN_NPM npm REQUIRED)
find_program(KOLVARN_NODE NAMES node nodejs REQUIRED)
set(KOLVARN_WEB_SRC ${CMAKE_SOURCE_DIR}/src/report/web)
set(KOLVARN_WEB_NPM ${CMAKE_BINARY_DIR}/report-web)
file(MAKE_DIRECTORY ${KOLVARN_WEB_NPM} ${CMAKE_BINARY_DIR}/generated/report)
add_custom_command(
  OUTPUT ${KOLVARN_WEB_NPM}/npm-ci.stamp
  COMMAND ${CMAKE_COMMAND} -E copy ${KOLVARN_WEB_SRC}/package.json ${KOLVARN_WEB_SRC}/package-lock.json
          ${KOLVARN_WEB_NPM}/
  COMMAND ${KOLVARN_NPM} ci --no-audit --no-fund --ignore-scripts --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${KOLVARN_WEB_NPM}/npm-ci.stamp
  WORKING_DIRECTORY ${KOLVARN_WEB_NPM}
  DEPENDS ${KOLVARN_WEB_SRC}/package.json ${KOLVARN_WEB_SRC}/package-lock.json
  COMMENT "Installing the report's charting library (npm ci)"
  VERBATIM)
set(KOLVARN_REPORT_ASSETS ${CMAKE_BINARY_DIR}/generated/report/report_assets.cpp)
add_custom_command(
  OUTPUT ${KOLVARN_REPORT_ASSETS}
  COMMAND ${KOLVARN_NODE} ${KOLVARN_WEB_SRC}/embed.js ${KOLVARN_REPORT_ASSETS}
          ReportPageTemplate=${KOLVARN_WEB_SRC}/report.html
          ReportPageScript=${KOLVARN_WEB_SRC}/report.js
          ReportChartLibrary=${KOLVARN_WEB_NPM}/node_modules/echarts/dist/echarts.min.js
  DEPENDS ${KOLVARN_WEB_SRC}/embed.js ${KOLVARN_WEB_SRC}/report.html ${KOLVARN_WEB_SRC}/report.js
          ${KOLVARN_WEB_NPM}/npm-ci.stamp
  COMMENT "Embedding the report page"
  VERBATIM)
target_sources(kolvarn_report PRIVATE ${KOLVARN_REPORT_ASSETS})
