#!/bin/bash
# The logger in a real terminal (a private tmux server): the screen appears,
# a too-small window gets the resize message and a resize redraws, and every
# way out (Alt+X, SIGTERM, SIGHUP) leaves the shell's terminal as it was.
# Usage: terminal_restore_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

copy_data
start_shell

# The exit status a signal leaves.
status_of() { [ "$1" = TERM ] && echo 143 || echo 129; }
# Ends the running program with a signal.
signal_kolvarn() {
  local pid=
  for _ in $(seq 50); do
    pid=$(kolvarn_pid)
    [ -n "$pid" ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || fail "SIG$1: no running kolvarn to signal"
  kill -"$1" "$pid"
}
# After a run: its exit status (when given) and the shell's terminal as before.
check_restored() {  # what ended the run, the exit status expected (optional)
  wait_exit "${2:-}" "$1"
  check_shell_restored "$1"
}

# 1. The screen appears; Alt+X ends the run (answering a quit question if one comes).
start_kolvarn
wait_for "KOLVARN DX CONTEST" 5
for attempt in 1 2 3 4; do
  keys M-x
  within 1000 screen_matches "kolvarn-run-$E2E_RUNS exit=[0-9]" && break
  keys y
  within 1000 screen_matches "kolvarn-run-$E2E_RUNS exit=[0-9]" && break
done
check_restored "Alt+X"

# 2. SIGTERM and 3. SIGHUP.
for sig in TERM HUP; do
  start_kolvarn
  wait_for "KOLVARN DX CONTEST" 5
  signal_kolvarn "$sig"
  check_restored "SIG$sig" "$(status_of "$sig")"
done

# 4. Too small a window: the message, then a full redraw after the resize.
resize 80 24
start_kolvarn
wait_for "80 x 25" 5
! screen_shows "KOLVARN DX CONTEST" || fail "drew the screen in a window that is too small"
resize 80 25
wait_for "KOLVARN DX CONTEST" 5
! screen_shows "80 x 25" || fail "the resize message stayed"
# Shrinking again while running brings the message back, and growing the screen back.
resize 79 25
wait_for "80 x 25" 5
resize 80 25
wait_for "KOLVARN DX CONTEST" 5
signal_kolvarn TERM
check_restored "SIGTERM after resizing" 143

# 5. The same on the operating screen, where a QSO is logged first: the resize
#    redraws every cell as it was (text and colours, the running clock aside),
#    and SIGTERM or SIGHUP there leaves the QSO on disk and the shell restored.
write_platform_cfg
write_crlf "$CONTEST/MOLV.ini" DL1ABC '4117 3' 001 T191425  # 14 MHz CW, OPERATING, CW port NONE
write_crlf "$CONTEST/DL1ABC.log" '<START-OF-HEAD>' 'Station  : DL1ABC' 'Name     : Hans' \
  'E-mail   : hans@example.org' 'Address  : Street 1' '<END-OF-HEAD>'
QSO_LINE='  14   CW  [0-9]{2}:[0-9]{2}  JA1XYZ       599 001   599 005   JA         5'
# The screen with its colours, the clock's time masked.
operating_picture() { screen_colours | sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/HH:MM:SS/'; }
for sig in TERM HUP; do
  start_kolvarn
  wait_for "kB free memory"
  keys Space
  wait_for "CTRL\+ENTER for previous setup"
  keys C-j
  wait_for "DL1ABC log:"
  if [ "$sig" = TERM ]; then
    type_text ja1xyz
    wait_for "JA1XYZ"
    keys Tab
    type_text 5
    keys Enter
    wait_file "$CONTEST/DL1ABC.log" "$QSO_LINE"
    wait_for " 002 "
    # A new minute redraws the rate display (the QSO counts from then on), so
    # the comparison is made again when the minute changed in between.
    for _ in 1 2 3; do
      minute=$(date -u +%H%M)
      before=$(operating_picture)
      for i in $(seq 20); do
        sleep 0.1
        now=$(operating_picture)
        [ "$now" = "$before" ] && break
        before=$now
      done
      resize 80 24
      wait_for "80 x 25"
      resize 80 25
      wait_for "DL1ABC log:"
      after=$(operating_picture)
      for i in $(seq 30); do
        [ "$after" = "$before" ] && break
        sleep 0.1
        after=$(operating_picture)
      done
      [ "$after" = "$before" ] && break
      [ "$(date -u +%H%M)" = "$minute" ] && break
    done
    if [ "$after" != "$before" ]; then
      diff <(echo "$before") <(echo "$after") | head -20 >&2
      fail "the operating screen after the resize differs from the one before"
    fi
  fi
  signal_kolvarn "$sig"
  check_restored "SIG$sig on the operating screen" "$(status_of "$sig")"
  tr -d '\r' <"$CONTEST/DL1ABC.log" | grep -Eq "$QSO_LINE" || fail "SIG$sig: the logged QSO is not in the log"
  ! grep -q 'END-OF-LOG' "$CONTEST/DL1ABC.log" || fail "SIG$sig: a score table was written"
done
echo "terminal restore: every way out left the shell's terminal as it was"
