#!/usr/bin/env bash
# A kolvarn.cfg entry the program ignores is told at the start, on the screen,
# with the device used instead, so a misspelt port line cannot leave the
# default device keying unseen; `kolvarn --check` tells it too, with the
# keying port it opened. A name holding escape sequences is shown escaped
# instead of acting on the terminal. Without a terminal nothing in the folder
# is touched.
# Usage: settings_problems_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
copy_data
cd "$CONTEST"
printf 'C0M2 = /dev/ttyUSB0\nLPT1 = /dev/parport0\nX\033]0;OWNED\007 = 1\nCOM2 = /nonexistent/kolvarn-e2e/ttyS1\nAUDIO = none\n' > kolvarn.cfg

# No controlling terminal: the program ends at once and leaves the folder as it was.
set +e
err=$(setsid "$KOLVARN" -C "$CONTEST" </dev/null 2>&1 >/dev/null)
status=$?
set -e
expect_eq "$status" 1 "exit status without a terminal"
expect_eq "$err" "kolvarn: needs a terminal (/dev/tty: No such device or address)" "without a terminal"
[ ! -e kolvarn.lock ] || fail "a lock file was left behind without a terminal"

# --check needs no terminal: every ignored line, and the port MOLV.ini chooses.
write_crlf MOLV.ini DL1ABC "4112 3" 001 "T191425"
set +e
out=$(setsid "$KOLVARN" --check </dev/null 2>&1)
status=$?
set -e
expect_eq "$status" 1 "kolvarn --check exit status with problems"
grep -qxF 'PROBLEM kolvarn.cfg line 1: unknown name C0M2, ignored; COM2 is /nonexistent/kolvarn-e2e/ttyS1' <<<"$out" ||
  fail "--check did not tell the misspelt line with the device used instead: $out"
! grep -q 'line 2' <<<"$out" || fail "a good line was told as a problem: $out"
grep -qF 'kolvarn.cfg line 3: unknown name X\x1B]0;OWNED\x07, ignored' <<<"$out" ||
  fail "the name with escapes was not told escaped: $(cat -v <<<"$out")"
grep -qE '^PROBLEM +COM2 \(/nonexistent/kolvarn-e2e/ttyS1\): cannot open' <<<"$out" ||
  fail "--check did not open the chosen CW port: $out"
grep -qxF 'kolvarn --check: 3 problems found' <<<"$out" || fail "--check summary: $out"
! LC_ALL=C grep -q '[[:cntrl:]]' <<<"$out" || fail "a control character reached the terminal: $(cat -v <<<"$out")"

# At the start the same lines are on the screen, broken at blanks, until the
# first key, which answers the free-memory notice as before.
rm MOLV.ini
start_shell
start_kolvarn
wait_for "kB free memory" 15
wait_for "kolvarn.cfg line 1: unknown name C0M2, ignored; COM2 is" 5
screen | grep -q "^ *\* kolvarn.cfg line 3" || fail "the second notice is not on its own line: $(screen)"
wait_for "^ */nonexistent/kolvarn-e2e/ttyS1 *$" 5
keys Space
wait_gone "kolvarn.cfg line" 5
wait_for "Station:" 5
keys M-x
wait_exit 0
echo ok
