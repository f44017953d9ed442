#!/usr/bin/env bash
# Every signal that ends the program leaves the shell's terminal as it was:
# the normal end (message, status 128 + signal) for the signals that can be
# handled, and for the faults the terminal restored before they take effect.
# Usage: fatal_signals_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

new_contest
start_shell
keys "ulimit -c 0" Enter  # the faults would leave core files
for sig in USR1 USR2 VTALRM PROF IO PWR ALRM XCPU STKFLT RTMIN+3 RTMAX SYS TRAP; do
  start_kolvarn
  wait_for 'kB free memory' 15
  pid=$(kolvarn_pid)
  [ -n "$pid" ] || fail "SIG$sig: kolvarn is not running"
  kill -s "$sig" "$pid"
  number=$(kill -l "$sig")
  wait_exit $((128 + number)) "SIG$sig"
  case $sig in
    SYS | TRAP) ;;
    *) screen | grep -qF "kolvarn: ended by signal" || fail "SIG$sig: no word on how the run ended" ;;
  esac
  check_shell_restored "SIG$sig"
done
echo "fatal signals: every one restored the terminal"
