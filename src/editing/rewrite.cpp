/*
 * Rebuilds the log text from the listed QSOs while a counter runs in the QSO window, then swaps
 * the files and republishes the dashboard.
 */
#include "editing/rewrite.h"

#include <cstdio>
#include <string>

#include "display/live_dashboard.h"
#include "logfile/qso_log.h"
#include "screen/screen_kit.h"

namespace kolvarn {

int HourValue(const Qso& qso) {
  const std::string hour = qso.Hour();
  size_t i = 0;
  while (i < hour.size() && hour[i] == ' ') ++i;
  if (i == hour.size()) return 0;
  int value = 0;
  for (; i < hour.size(); ++i) {
    const char c = hour[i];
    // A blank behind the digits counts as a non-digit too, so "7 " gives 0, not 7.
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

void RewriteLog(Program& p) {
  TextScreen& s = p.screen;
  SetWindow(s, area::kQsoRows);
  s.ClrScr();
  s.TextColor(role::kBodyText);
  GotoXY(s, area::kRewriteLabel);
  s.Write("Rewriting Log:      QSOs");
  const std::string text = RewriteLogContent(p, [&s](int i) {
    char count[16];
    (void)std::snprintf(count, sizeof count, "%4d", i);
    GotoXY(s, area::kRewriteCount);
    s.Write(count);
  });
  // The text is complete before the files are touched, and the dashboard follows the replaced log.
  ReplaceLogFiles(p, text);
  PublishLogToDashboard(p);
}

}  // namespace kolvarn
