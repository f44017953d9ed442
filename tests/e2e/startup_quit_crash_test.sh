#!/usr/bin/env bash
# Kills the real program (SIGKILL) at random moments while it replays a
# 4500-QSO log at start-up, and at random moments while it quits (MOLV.ini
# saved, farewell, score table appended). After every kill the log under its
# own name must hold every QSO, with at most one end section, MOLV.ini must be
# whole, and the next start-up must bring every QSO back.
# Rounds: KOLVARN_STARTUP_CRASH_ROUNDS (default 20; each round kills twice).
# Usage: startup_quit_crash_test.sh <path-to-kolvarn> <source-dir>
source "$(dirname "$0")/lib.sh"
# The rounds count their failures and go on: no exit at a failing command.
set +e +o pipefail
e2e_init "$@"
rounds=${KOLVARN_STARTUP_CRASH_ROUNDS:-20}
crash_contest
cd "$CONTEST" || exit 1

# A 4500-QSO log whose head allows the previous-setup shortcut, ended by an
# old end section.
{
  big_log 1913 SOMB-MIX 4
  printf '<END-OF-LOG>\r\n\r\nSCORE TABLE:\r\n'
  printf 'FINAL SCORE:      1 * (1 + 0) = 1\r\n<END-OF-FILE>\r\n'
} >DL1ABC.log

qso_lines() { awk '/^<START-OF-LOG>/ { on = 1; next } /^<END-OF-LOG>/ { on = 0 } on' "$1" 2>/dev/null | tr -d '\r'; }
end_sections() { local n; n=$(grep -c '^<END-OF-LOG>' "$1" 2>/dev/null); echo "${n:-0}"; }
inode() { stat -c %i "$1" 2>/dev/null || echo none; }
# Four CR LF lines in the written form: call, settings digits, sent number, keyer.
molv_whole() {
  [ "$(tr -cd '\n' <MOLV.ini | wc -c)" -eq 4 ] && [ "$(tr -cd '\r' <MOLV.ini | wc -c)" -eq 4 ] &&
    tr -d '\r' <MOLV.ini | awk 'NR == 1 && $0 != "DL1ABC" { bad = 1 }
      NR == 2 && $0 !~ /^[1-6][12][12][1-7][ 1][0-9]$/ { bad = 1 }
      NR == 4 && $0 !~ /^[0OT][1A][9N][ 12][0-9][ 0-9][0-9]$/ { bad = 1 }
      END { exit bad }'
}

start_program() {
  start_to_station_screen || return 1
  keys C-j
  within 10000 screen_shows "DL1ABC log:"
}

# Sleeps a random number of milliseconds below $1.
random_sleep() { sleep "$(printf '0.%03d' $((RANDOM % $1)))"; }

kill_program() {  # true when the program was still there to be killed
  local pid
  pid=$(pane_pid) || return 1
  kill -KILL "$pid" 2>/dev/null || return 1
  # Its files are looked at next, and the next start takes its folder's lock.
  within 10000 pid_ended "$pid" || { echo "FAIL: the program outlived SIGKILL by 10 s"; failed=1; }
}

failed=0
kills=0
lost=0
startup_kills_old=0   # the old log and the old backup untouched
startup_kills_bak=0   # the backup renewed, the old log still under its name
startup_kills_new=0   # the replayed log already in its place
temp_left=0           # a temporary file left half-written by the kill
quit_kills_before=0   # before the end section was on disk
quit_kills_after=0    # with the end section written

check_files() {  # what, round
  local have
  qso_lines DL1ABC.log >now
  have=$(wc -l <now)
  if ! cmp -s baseline now; then
    if [ "$have" -lt 4500 ]; then
      echo "FAIL: round $2: $((4500 - have)) QSOs missing from the log after a kill $1"
      lost=$((lost + 4500 - have))
    else
      echo "FAIL: round $2: the log's QSO lines changed after a kill $1"
    fi
    failed=1
  fi
  if [ "$(end_sections DL1ABC.log)" -gt 1 ]; then
    echo "FAIL: round $2: more than one end section after a kill $1"
    failed=1
  fi
  if ! molv_whole; then
    echo "FAIL: round $2: MOLV.ini not whole after a kill $1"
    failed=1
  fi
  for t in DL1ABC.log.tmp DL1ABC.bak.tmp MOLV.ini.tmp; do
    [ -e "$t" ] && temp_left=$((temp_left + 1))
  done
}

# The first start-up replays the generated log; its rebuilt lines are the baseline.
start_program || { echo "FAIL: first start-up did not reach the operating screen"; exit 1; }
qso_lines DL1ABC.log >baseline
[ "$(wc -l <baseline)" -eq 4500 ] || { echo "FAIL: first start-up replayed $(wc -l <baseline) of 4500 QSOs"; exit 1; }
[ "$(end_sections DL1ABC.log)" -eq 0 ] || { echo "FAIL: the old end section was carried over"; exit 1; }
stop_server

for ((round = 1; round <= rounds; round++)); do
  # 1. A kill at a random moment of the start-up (the replay and the two
  #    durable writes are over some 40 ms after Ctrl+Enter here).
  if ! start_to_station_screen; then
    echo "FAIL: round $round: start-up did not reach the station screen"
    failed=1
    break
  fi
  before=$(inode DL1ABC.log)
  before_bak=$(inode DL1ABC.bak)
  keys C-j
  random_sleep 70
  if kill_program; then
    kills=$((kills + 1))
    if [ "$(inode DL1ABC.log)" = "$before" ] && [ "$(inode DL1ABC.bak)" = "$before_bak" ]; then
      startup_kills_old=$((startup_kills_old + 1))
    elif [ "$(inode DL1ABC.log)" = "$before" ]; then
      startup_kills_bak=$((startup_kills_bak + 1))
    else
      startup_kills_new=$((startup_kills_new + 1))
    fi
  fi
  stop_server
  check_files "during start-up" "$round"

  # 2. The next start-up recovers every QSO.
  if ! start_program; then
    echo "FAIL: round $round: start-up after the kill failed"
    failed=1
    break
  fi
  qso_lines DL1ABC.log >now
  if ! cmp -s baseline now; then
    echo "FAIL: round $round: start-up did not recover the 4500 QSOs ($(wc -l <now) there)"
    failed=1
  fi

  # 3. A kill at a random moment of the quit: MOLV.ini is saved at once, the
  #    farewell takes about 260 ms, then the score table, then 500 ms.
  keys M-x
  within 5000 screen_shows "Do you really want to quit?" || { echo "FAIL: round $round: no quit prompt"; failed=1; }
  had_end=$(end_sections DL1ABC.log)
  keys y
  case $((RANDOM % 3)) in
    0) random_sleep 60 ;;
    1) sleep 0.24; random_sleep 80 ;;
    *) random_sleep 800 ;;
  esac
  if kill_program; then
    kills=$((kills + 1))
    if [ "$(end_sections DL1ABC.log)" -gt "$had_end" ]; then
      quit_kills_after=$((quit_kills_after + 1))
    else
      quit_kills_before=$((quit_kills_before + 1))
    fi
  fi
  stop_server
  check_files "during quit" "$round"
done

# The last kill is followed by one more start-up, which must recover everything.
if start_program; then
  qso_lines DL1ABC.log >now
  cmp -s baseline now || { echo "FAIL: the last start-up did not recover the 4500 QSOs"; failed=1; }
else
  echo "FAIL: the last start-up failed"
  failed=1
fi
stop_server

echo "kills: $kills (start-up: $startup_kills_old before any write, $startup_kills_bak" \
  "with the backup renewed and the old log in place, $startup_kills_new with the new log in place; quit: $quit_kills_before before and" \
  "$quit_kills_after after the end section was written; $temp_left temporary files left)," \
  "QSOs lost: $lost"
exit $failed
