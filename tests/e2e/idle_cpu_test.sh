#!/usr/bin/env bash
# Idle cost: while kolvarn waits for keys it must use under 2 % of one core.
# Measured from the process's CPU time in /proc/<pid>/stat over a few seconds,
# at the places where an operator leaves it waiting: a start-up prompt, the
# operating screen with its running clock, and the WRITELOG time entry.
# Usage: idle_cpu_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
SECONDS_PER_CHECK=${KOLVARN_IDLE_SECONDS:-3}
LIMIT_HUNDREDTHS=200  # 2.00 % of one core
TICKS_PER_SECOND=$(getconf CLK_TCK)

# CPU time of all threads in ns from the scheduler's statistics (finer than
# the ticks of /proc/<pid>/stat; shown for information, 0 where unavailable).
thread_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'
}

# idle_check WHAT: measures the running kolvarn and fails at 2 % or more.
idle_check() {
  local what=$1 pid
  pid=$(kolvarn_pid)
  [ -n "$pid" ] || fail "$what: kolvarn is not running"
  sleep 0.3  # let the last screen update settle
  local c0 t0 c1 t1 n0 n1
  c0=$(cpu_ticks "$pid")
  n0=$(thread_ns "$pid")
  t0=$(now_ms)
  sleep "$SECONDS_PER_CHECK"
  c1=$(cpu_ticks "$pid")
  n1=$(thread_ns "$pid")
  t1=$(now_ms)
  local cpu_ms=$(((c1 - c0) * 1000 / TICKS_PER_SECOND)) wall_ms=$((t1 - t0))
  local hundredths=$((cpu_ms * 10000 / wall_ms))
  printf 'idle CPU, %s: %d.%02d %% of one core (%d ms CPU in %d ms; scheduler: %d us)\n' \
    "$what" $((hundredths / 100)) $((hundredths % 100)) "$cpu_ms" "$wall_ms" $(((n1 - n0) / 1000))
  [ "$hundredths" -lt "$LIMIT_HUNDREDTHS" ] || fail "$what: kolvarn uses 2 % or more of a core while waiting for keys"
}

new_contest
prepare_previous_setup DL1ABC "4117 3" "001"  # OPERATING, CW port NONE
start_shell
start_kolvarn
wait_for 'kB free memory'
idle_check "memory prompt at start-up"
keys Space
wait_for 'CTRL\+ENTER for previous setup'
keys C-j
wait_for 'DL1ABC log:'
wait_row 21 '^ .{9}[0-9]{2}:[0-9]{2}:[0-9]{2} '
idle_check "operating screen (OPERATING, clock running)"
keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
type_text "y"
wait_exit 0

# WRITELOG: past the date prompt, the time entry of a QSO.
write_crlf "$CONTEST/MOLV.ini" "DL1ABC" "4127 3" "001" "T191425"
start_kolvarn
wait_for 'kB free memory'
keys Space
wait_for 'CTRL\+ENTER for previous setup'
keys C-j
wait_text 21 57 " Date : "
keys Enter
wait_cursor 14 21
idle_check "WRITELOG time entry"
keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
type_text "y"
wait_exit 0
echo "idle cpu: passed"
