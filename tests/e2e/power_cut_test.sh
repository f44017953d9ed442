#!/usr/bin/env bash
# Power-cut test: the real program is killed with SIGKILL at random moments of a
# scripted contest session: start-up (which rebuilds the log from its backup),
# logging QSOs (F12), deleting the last QSO (Alt+Y), correcting a QSO in the
# log editor (Alt+E), quitting (Alt+X, Y). Before each kill the screen is read:
# a QSO, deletion or correction that the screen shows as done must be on disk
# afterwards; the one in flight may or may not be. Every start-up after a kill
# must bring back exactly the QSOs on disk and show the last one.
# Usage: power_cut_test.sh <path-to-kolvarn> <source-dir>
# KOLVARN_POWER_CUT_KILLS sets the number of kills (default 100, about a minute;
# 500 or more for a long run),
# KOLVARN_POWER_CUT_SEED the random seed.
source "$(dirname "$0")/lib.sh"
# The kills count their failures and go on: no exit at a failing command.
set +e +o pipefail
e2e_init "$@"
kills_wanted=${KOLVARN_POWER_CUT_KILLS:-100}
RANDOM=${KOLVARN_POWER_CUT_SEED:-$$}
crash_contest
cd "$CONTEST" || exit 1
# An empty log whose head allows the previous-setup shortcut (Ctrl+Enter).
printf '%s\r\n' '<START-OF-HEAD>' 'Contest  : KOLVARN DX CONTEST' 'Station  : DL1ABC' \
  'Entry    : A-MIX' 'Name     : Hans' 'E-mail   : hans@example.org' 'Address  : Street 1' \
  'Club     :' 'Equipment:' 'Antennae :' 'Comments :' '<END-OF-HEAD>' '<START-OF-LOG>' >DL1ABC.log

failed=0
fail() {
  echo "FAIL: kill $kills: $*"
  failed=1
}

# The QSOs of a log as "CALL RCVD" lines, in file order.
on_disk() {
  awk '/^<START-OF-LOG>/ { on = 1; next } /^<END-OF-LOG>/ { on = 0 } on' DL1ABC.log | tr -d '\r' |
    awk '{ printf "%s %s\n", substr($0, 30, 12), substr($0, 57, 4) }' | sed 's/  */ /g; s/ $//'
}
# The recent-QSO window: rows 14-20 between the frame's left and right edges.
# (The snapshot's first line is the cursor row.)
recent() { sed -n '15,21p' "$1" | sed 's/^[^║]*║\([^│]*\)│.*$/\1/'; }

snap=$E2E_DIR/snap
# Screen and cursor row in one server command, so the two agree.
snapshot() { e2e_tmux display-message -p -t e2e '#{cursor_y}' \; capture-pane -p -t e2e >"$snap" 2>/dev/null; }
# Whether a fresh snapshot satisfies a check function.
snapshot_shows() {
  snapshot
  "$1"
}

# The model: the QSOs the screen has shown as logged ("CALL RCVD" per line).
: >expected
serial=0
next_call() {  # sets op_call to a call not used before
  serial=$((serial + 1))
  local n=$serial letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ s="" k
  for k in 1 2 3; do
    s=${letters:$((n % 26)):1}$s
    n=$((n / 26))
  done
  op_call="DL$((serial % 10))$s"
}
next_rcvd() { printf -v op_rcvd '%03d' $((RANDOM % 999 + 1)); }

# Checks against the last snapshot.
logged_shown() { recent "$snap" | grep -q "  $op_call  *[0-9]* *$op_rcvd "; }
deleted_shown() { ! recent "$snap" | grep -qF " $op_call "; }
edited_shown() {
  [ "$(head -1 "$snap")" = 20 ] && recent "$snap" | tail -1 | grep -q "  $op_call  *[0-9]* *$op_rcvd "
}
quit_shown() { grep -qF "Writing contest results" "$snap"; }
operating_shown() { grep -qF "DL1ABC log:" "$snap" && [ "$(head -1 "$snap")" = 20 ]; }

pid=""
start_program() {
  local i
  stop_server
  # A server that is still going away refuses the new session: try again.
  for ((i = 0; i < 50; i++)); do
    start_kolvarn_pane 2>/dev/null && break
    sleep 0.02
  done
  pid=$(pane_pid)
  [ -n "$pid" ]
}
# Start-up up to the operating screen; false when it does not get there.
go_operating() {
  within 5000 screen_shows "kB free memory" || return 1
  keys Space
  within 5000 screen_shows "CTRL+ENTER for previous setup" || return 1
  keys C-j
  within 5000 snapshot_shows operating_shown
}

# One session step: sends the keys of a random operation. Sets op (its kind),
# op_call, op_rcvd, and "after", the expected QSOs once it is done.
begin_op() {
  local count r
  count=$(wc -l <expected)
  r=$((RANDOM % 100))
  if [ "$count" -eq 0 ] || [ $r -lt 55 ]; then
    op=log
    next_call
    next_rcvd
    { cat expected; echo "$op_call $op_rcvd"; } >after
    type_text "$op_call"
    keys Space
    type_text "$op_rcvd"
    keys F12
  elif [ $r -lt 73 ]; then
    op=delete
    op_call=$(tail -1 expected | cut -d' ' -f1)
    head -n -1 expected >after
    keys M-y
  elif [ $r -lt 95 ]; then
    op=edit
    op_call=$(tail -1 expected | cut -d' ' -f1)
    next_rcvd
    { head -n -1 expected; echo "$op_call $op_rcvd"; } >after
    keys M-e
    keys BSpace BSpace BSpace BSpace
    type_text "$op_rcvd"
    keys Enter
  else
    op=quit
    cp expected after
    keys M-x
    keys y
  fi
}
op_shown() {
  case $op in
    log) logged_shown ;;
    delete) deleted_shown ;;
    edit) edited_shown ;;
    quit) quit_shown ;;
  esac
}

kills=0
inflight_done=0   # kills after the operation in flight was shown as done
inflight_open=0   # kills before it was shown
startup_kills=0
leftovers=0       # kills that left a temporary file behind
lost=0
restarts=0
start_program || { echo "FAIL: tmux would not start"; exit 1; }
go_operating || { echo "FAIL: the first start-up did not reach the operating screen"; exit 1; }

while [ $kills -lt "$kills_wanted" ]; do
  # Either kill during the start-up, or after a few steps of the session.
  if [ $((RANDOM % 5)) -eq 0 ]; then
    start_program || { fail "tmux would not start"; break; }
    sleep "0.$(printf %03d $((RANDOM % 400)))"
    keys Space
    sleep "0.0$((RANDOM % 10))"
    keys C-j
    sleep "0.0$((RANDOM % 10))"
    op=startup
    cp expected after
    startup_kills=$((startup_kills + 1))
  else
    steps=$((RANDOM % 6))
    for ((s = 0; s < steps; s++)); do
      begin_op
      if [ "$op" = quit ]; then
        within 10000 pid_ended "$pid" || { fail "quit did not end the program"; break 2; }
        grep -q '^<END-OF-FILE>' DL1ABC.log || fail "quit wrote no end section"
        restarts=$((restarts + 1))
        start_program && go_operating || { fail "start-up after quitting failed"; break 2; }
      else
        within 5000 snapshot_shows op_shown || { fail "$op of $op_call was not shown"; break 2; }
      fi
      mv after expected
    done
    begin_op
    sleep "0.$(printf %03d $((RANDOM % 60)))"
  fi

  snapshot
  kill -KILL "$pid" 2>/dev/null
  kills=$((kills + 1))
  within 10000 pid_ended "$pid" || fail "the program outlived SIGKILL by 10 s"
  # Was the operation in flight shown as done before the kill?
  shown=0
  case $op in
    startup) ;;
    quit) quit_shown && shown=1 ;;
    *) op_shown && shown=1 ;;
  esac
  if [ "$op" != startup ]; then
    [ $shown -eq 1 ] && inflight_done=$((inflight_done + 1)) || inflight_open=$((inflight_open + 1))
  fi
  if ls ./*.tmp >/dev/null 2>&1; then leftovers=$((leftovers + 1)); fi

  on_disk >now
  if cmp -s now after; then
    mv after expected
  elif [ $shown -eq 0 ] && cmp -s now expected; then
    :  # the operation in flight had not reached the disk
  else
    missing=$(sort expected after | uniq -d | sort | comm -23 - <(sort now) | wc -l)
    fail "after a $op (shown: $shown) the log holds $(wc -l <now) QSOs, expected $(wc -l <expected) or $(wc -l <after); $missing shown QSOs missing"
    diff expected now | head -10
    lost=$((lost + missing))
    cp now expected
  fi

  restarts=$((restarts + 1))
  start_program && go_operating || { fail "start-up after the kill failed"; break; }
  on_disk >now
  if ! cmp -s now expected; then
    fail "start-up did not bring back the $(wc -l <expected) QSOs on disk ($(wc -l <now) now)"
    cp now expected
  fi
  if [ -s expected ]; then
    last=$(tail -1 expected)
    recent "$snap" | tail -1 | grep -q "  ${last% *}  *[0-9]* *${last#* } " ||
      fail "the last QSO ($last) is not shown after the start-up"
  fi
done
stop_server

echo "power cut: kills: $kills ($startup_kills during start-up, $inflight_done with the step" \
  "in flight shown done, $inflight_open before it was), restarts: $restarts," \
  "QSOs in the log at the end: $(wc -l <expected), temporary files left: $leftovers," \
  "QSOs lost: $lost"
exit $failed
