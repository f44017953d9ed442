#!/usr/bin/env bash
# Job control on the real program under an interactive shell: stopped from
# outside (SIGSTOP, SIGTSTP), then continued with fg. A stop request gives
# the shell its terminal back (normal screen, the shell answers); on continue the program takes raw mode back
# and redraws the whole screen over whatever the shell wrote, and keys act.
# Usage: job_control_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The input modes of the pane's terminal, as stty names them.
modes() {
  stty -F "$TTY" -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo|isig)' | sort | tr '\n' ' '
}

new_contest
prepare_previous_setup DL1ABC "4117 3" 001
start_shell
TTY=$(tmux -L "$E2E_SOCK" display-message -p -t e2e '#{pane_tty}')
# A plain command line: a stopped job in a list would let the list go on.
keys "clear" Enter
keys "'$KOLVARN'" Enter
wait_for 'kB free memory' 15
keys Space
wait_for 'CTRL\+ENTER for previous setup' 15
keys C-j
wait_for 'DL1ABC log:' 15
log_qso_shown DL2AAA 001
pid=$(kolvarn_pid)
[ -n "$pid" ] || fail "kolvarn is not running"
raw=$(modes)
expect_eq "$raw" "-echo -icanon -isig " "raw mode while running"

n=0
for how in STOP TSTP; do
  n=$((n + 1))
  kill -"$how" "$pid"
  wait_for 'Stopped' 10
  if [ "$how" = TSTP ]; then  # asked to stop: the shell has its terminal as it was
    expect_eq "$(tmux -L "$E2E_SOCK" display-message -p -t e2e '#{alternate_on}')" 0 "SIG$how: alternate screen"
    type_text "echo shell-\$((6 * 7))"
    keys Enter
    wait_for '^shell-42$' 10
  fi
  keys "fg" Enter
  wait_gone 'Stopped' 10
  wait_for 'DL1ABC log:' 10
  expect_eq "$(modes)" "$raw" "SIG$how then fg: raw mode"
  screen | grep -aqE '^e2e\$|fg$|shell-42' && fail "SIG$how then fg: the shell's lines are still on the screen"
  # Keys act at once (F12 is a sequence, which cooked mode would hold back).
  log_qso_shown "DL${n}XYZ" 00$((n + 1))
done
keys M-x
wait_for "Do you really want to quit" 5
keys y
wait_for 'e2e\$' 10
[ -z "$(kolvarn_pid)" ] || fail "kolvarn did not end"
check_shell_restored "after the stops"
[ "$(tr -d '\r' <"$CONTEST/DL1ABC.log" | grep -cE '^[A-Z]{3}\.[0-9]{2}\.[0-9]{4} .*(DL2AAA|DL1XYZ|DL2XYZ)')" = 3 ] ||
  fail "the log does not hold the three QSOs"
echo "job control: SIGSTOP and SIGTSTP, each continued by fg, redrawn in raw mode"
