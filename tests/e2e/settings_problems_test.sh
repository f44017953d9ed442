#!/usr/bin/env bash
# A kolvarn.cfg entry the program ignores is told on stderr, so a misspelt port
# line cannot leave the default device in use unseen, and a name holding
# escape sequences is shown escaped instead of acting on the terminal.
# Usage: settings_problems_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
cd "$CONTEST"
printf 'COMM1 = /dev/ttyUSB0\nLPT1 = /dev/parport0\nX\033]0;OWNED\007 = 1\n' > kolvarn.cfg
# No controlling terminal: the program ends at once, after telling the problems.
set +e
err=$(setsid "$KOLVARN" </dev/null 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -ne 0 ] || fail "expected a non-zero status without a terminal"
grep -q '^kolvarn: kolvarn.cfg line 1: unknown name COMM1' <<<"$err" ||
  fail "the misspelt line was not told; stderr was: $err"
! grep -q 'line 2' <<<"$err" || fail "a good line was told as a problem: $err"
grep -qF 'kolvarn: kolvarn.cfg line 3: unknown name X\x1B]0;OWNED\x07, ignored' <<<"$err" ||
  fail "the name with escapes was not told escaped; stderr was: $(cat -v <<<"$err")"
! LC_ALL=C grep -q '[[:cntrl:]]' <<<"$err" ||
  fail "a control character reached the terminal: $(cat -v <<<"$err")"
echo ok
