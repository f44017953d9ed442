#!/usr/bin/env bash
# What the program reads is a file: a FIFO or a device in place of a reference
# file or the log ends the start-up at once (no hang, no memory eaten) with a
# message saying what was refused, and the terminal put back. And a terminal
# whose terminfo pads its strings (vt100) gets no padding on its screen.
# Usage: hostile_files_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

fresh() {
  rm -rf "${CONTEST:?}"/*
  new_contest
  prepare_previous_setup DL1ABC "4117 3" 001
}
# refused WHAT MESSAGE: the run ends with status 2 and MESSAGE, terminal restored.
refused() {
  wait_exit 2 "$1"
  screen | grep -qF "$2" || fail "$1: no message \"$2\""
  check_shell_restored "$1"
  keys "clear" Enter
}

start_shell
for name in DXCC.lst Stns.dta Texts.lst; do
  fresh
  rm "$CONTEST/$name"
  mkfifo "$CONTEST/$name"
  start_kolvarn
  wait_for 'kB free memory' 15
  keys Space
  refused "$name a FIFO" "kolvarn: refusing to read $name: it is a FIFO, not a file"
done

fresh
ln -sf /dev/zero "$CONTEST/Texts.lst"
start_kolvarn
wait_for 'kB free memory' 15
keys Space
refused "Texts.lst is /dev/zero" "kolvarn: refusing to read Texts.lst: it is a device, not a file"

for log in fifo zero; do
  fresh
  rm "$CONTEST/DL1ABC.log"
  if [ $log = fifo ]; then mkfifo "$CONTEST/DL1ABC.log"; else ln -s /dev/zero "$CONTEST/DL1ABC.log"; fi
  start_kolvarn
  wait_for 'kB free memory' 15
  keys Space
  wait_for 'CTRL\+ENTER for previous setup' 15
  keys C-j
  refused "the log a $log" "kolvarn: the log DL1ABC.log cannot be used: it"
done

# vt100's terminfo pads clear, cup and the attributes ("$<5>").
fresh
E2E_RUNS=$((E2E_RUNS + 1))
keys "clear; TERM=vt100 '$KOLVARN'; echo \"kolvarn-run-$E2E_RUNS exit=\$?\"" Enter
wait_for 'kB free memory' 15
keys Space
wait_for 'CTRL\+ENTER for previous setup' 15
keys C-j
wait_for 'DL1ABC log:' 15
screen | grep -aqF '$<' && fail "TERM=vt100: padding drawn on the screen"
expect_text 12 2 "╔════ DL1ABC log:" "TERM=vt100: the log window's frame"
keys M-x
wait_for "Do you really want to quit" 5
keys y
wait_exit 0 "TERM=vt100"
echo "hostile files: FIFOs and devices refused, vt100 drawn clean"
