#!/usr/bin/env bash
# A terminal in a locale without UTF-8 (LANG=C) gets the screen's box lines,
# blocks and arrows as ASCII look-alikes instead of bytes it shows as garbage,
# and the start says why, until the first key.
# Usage: locale_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

new_contest
prepare_previous_setup DL1ABC "4117 3" 001
start_shell
E2E_RUNS=$((E2E_RUNS + 1))
keys "clear; LC_ALL=C LANG=C '$KOLVARN'; echo \"kolvarn-run-$E2E_RUNS exit=\$?\"" Enter
wait_for 'kB free memory' 15
wait_for "\* the terminal's character set is ANSI_X3.4-1968, not UTF-8" 5
expect_text 1 1 "############  KOLVARN DX CONTEST" "LANG=C: the title's blocks"
keys Space
wait_for 'CTRL\+ENTER for previous setup' 15
screen_shows "character set" && fail "the locale notice stayed after the first key"
keys C-j
wait_for 'DL1ABC log:' 15
expect_text 12 2 "+==== DL1ABC log:" "LANG=C: the log window's frame"
screen | LC_ALL=C grep -q '[^ -~]' && fail "LANG=C: a character outside ASCII on the screen: $(screen)"
keys M-x
wait_for "Do you really want to quit" 5
keys y
wait_exit 0 "LANG=C"
echo "locale: ASCII look-alikes under LANG=C, and told"
