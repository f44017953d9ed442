#!/usr/bin/env bash
# A kolvarn.cfg entry the program ignores is told on stderr, so a misspelt port
# line cannot leave the default device in use unseen, and a name holding
# escape sequences is shown escaped instead of acting on the terminal.
set -euo pipefail
KOLVARN=$(readlink -f "$1")
dir=$(mktemp -d /tmp/kolvarn-cfg-XXXXXX)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf 'COMM1 = /dev/ttyUSB0\nLPT1 = /dev/parport0\nX\033]0;OWNED\007 = 1\n' > kolvarn.cfg
# No controlling terminal: the program ends at once, after telling the problems.
set +e
err=$(setsid "$KOLVARN" </dev/null 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -ne 0 ] || { echo "FAIL: expected a non-zero status without a terminal" >&2; exit 1; }
grep -q '^kolvarn: kolvarn.cfg line 1: unknown name COMM1' <<<"$err" \
  || { echo "FAIL: the misspelt line was not told; stderr was: $err" >&2; exit 1; }
if grep -q 'line 2' <<<"$err"; then echo "FAIL: a good line was told as a problem: $err" >&2; exit 1; fi
grep -qF 'kolvarn: kolvarn.cfg line 3: unknown name X\x1B]0;OWNED\x07, ignored' <<<"$err" \
  || { echo "FAIL: the name with escapes was not told escaped; stderr was: $(cat -v <<<"$err")" >&2; exit 1; }
if LC_ALL=C grep -q '[[:cntrl:]]' <<<"$err"; then
  echo "FAIL: a control character reached the terminal: $(cat -v <<<"$err")" >&2
  exit 1
fi
echo ok
