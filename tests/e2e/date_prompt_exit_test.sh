#!/bin/bash
# WRITELOG in a real terminal: Alt+X in the date prompt ends the program at
# once with exit code 0, both at start-up and after Alt+N in the middle of a
# run; the QSOs typed so far are in the log, and no score table is written.
# Usage: date_prompt_exit_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
copy_data
# Own call, 14 MHz CW WRITELOG (the port is NONE there), sent number 001.
printf 'DL1ABC\r\n4127 3\r\n001\r\nT191425\r\n' >"$CONTEST/MOLV.ini"

start_shell

# Walks the setup up to the date prompt: every screen for a folder without a
# log ("new"), or Ctrl+Enter for the previous setup ("previous").
setup_to_date_prompt() {
  wait_for 'kB free memory'
  keys Space
  wait_for 'Station:'
  if [ "$1" = previous ]; then
    keys C-Enter
  else
    keys Enter
    wait_for 'log is not found'
    keys Enter
    wait_for 'Entry:'
    keys Enter
    wait_for 'Name:'
    type_text 'Test Operator'
    keys Enter
    wait_for 'E-mail:'
    type_text 'op@example.org'
    keys Enter
    wait_for 'Address:'
    type_text 'Main Street 1'
    keys Enter
    keys Enter           # the second address line stays empty
    wait_for 'Logging:'
    keys Enter
    wait_for 'Sent Nr:'
    keys Enter
  fi
  wait_for ' Date : MAR\.17\.2001'
}

# 1. At start-up.
start_kolvarn
setup_to_date_prompt new
keys M-x
wait_for 'exit=0' 5 || fail "Alt+X in the start-up date prompt did not end with code 0"
LOG="$CONTEST/DL1ABC.log"
[ -f "$LOG" ] || fail "no log was created"
grep -q '<START-OF-LOG>' "$LOG" || fail "the log has no head"
grep -q '<END-OF-LOG>' "$LOG" && fail "a score table was written"

# 2. In the middle of a run: one QSO, then Alt+N and Alt+X.
keys "clear" Enter
start_kolvarn
setup_to_date_prompt previous
keys Enter             # the date as it is
type_text '34'         # minute 34 of the offered hour 12
type_text 'ok1xyz 57+'
wait_for 'OK1XYZ +001 +057'
type_text '35'         # the next entry's time
keys M-n
wait_for ' Date : MAR\.17\.2001'
keys M-x
wait_for 'exit=0' 5 || fail "Alt+X after Alt+N did not end with code 0"
grep -q 'MAR\.17\.2001  14   CW  12:34  OK1XYZ' "$LOG" || fail "the QSO logged before Alt+X is missing"
grep -q '<END-OF-LOG>' "$LOG" && fail "a score table was written"
echo "date prompt exit: ok"
