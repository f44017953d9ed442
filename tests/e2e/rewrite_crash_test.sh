#!/usr/bin/env bash
# Kills the real program (SIGKILL) while Alt+Y rewrites a 4500-QSO log, again
# and again: every other round at a random moment, the others the instant the
# replacement file appears, that is while the new log is being written. After every kill the log must be complete: the
# QSO lines of the log before the kill, or with some of the last ones deleted by
# the Alt+Y presses sent, never fewer, never a torn file. Each next start-up
# replays that log, so it is the recovery under test.
# Usage: rewrite_crash_test.sh <path-to-kolvarn> <source-dir>
source "$(dirname "$0")/lib.sh"
# The rounds count their failures and go on: no exit at a failing command.
set +e +o pipefail
e2e_init "$@"
rounds=${KOLVARN_CRASH_ROUNDS:-30}
crash_contest
cd "$CONTEST" || exit 1

# A 4500-QSO log with a head that allows the previous-setup shortcut.
big_log 4711 A-MIX 3 >DL1ABC.log

# QSO lines without their year: a rewrite dates every line with the current year.
qso_lines() { awk '/^<START-OF-LOG>/ { on = 1; next } on' "$1" | tr -d '\r' | sed 's/^\(......\)\.[0-9]\{4\}/\1.YEAR/'; }

start_program() {
  if start_to_station_screen && { keys C-j; :; } &&
     within 10000 screen_shows "DL1ABC log:"; then
    return 0
  fi
  echo "the screen at the failed start-up:"
  screen 2>/dev/null
  ls -l "$CONTEST"
  return 1
}

failed=0
kills=0
lost=0
cut_short=0  # kills that came before every pressed deletion was on disk
torn=0       # kills that left a half-written replacement behind
aimed=0      # rounds whose kill waited for the replacement to appear
start_program || { echo "FAIL: first start-up did not reach the operating screen"; exit 1; }
qso_lines DL1ABC.log >baseline
expected=$(wc -l <baseline)
[ "$expected" -eq 4500 ] || { echo "FAIL: first start-up replayed $expected of 4500 QSOs"; exit 1; }

for ((round = 1; round <= rounds; round++)); do
  pid=$(pane_pid)
  presses=$((RANDOM % 3 + 1))
  ((round % 2)) && presses=1
  if ((round % 2)); then
    # Aimed: the replacement file exists only while it is being written, so the
    # kill the moment it appears lands inside the write.
    keys M-y
    for ((spin = 0; spin < 2000000; spin++)); do [ -e DL1ABC.log.tmp ] && break; done
    aimed=$((aimed + 1))
  else
    for ((k = 0; k < presses; k++)); do
      keys M-y
      sleep "0.0$((RANDOM % 6))"
    done
    sleep "0.$(printf %03d $((RANDOM % 160)))"
  fi
  kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1))
  stop_server
  # The next start-up must not reach the server that is still going down.
  for ((i = 0; i < 50; i++)); do
    e2e_tmux list-sessions >/dev/null 2>&1 || break
    sleep 0.1
  done

  # The log left behind: complete, and a prefix of the log before this round.
  qso_lines DL1ABC.log >now
  have=$(wc -l <now)
  [ "$have" -gt $((expected - presses)) ] && cut_short=$((cut_short + 1))
  [ -e DL1ABC.log.tmp ] && torn=$((torn + 1)) && rm -f DL1ABC.log.tmp
  if ! head -n "$have" baseline | cmp -s - now; then
    echo "FAIL: round $round: the log is not the earlier log cut at its end"
    failed=1
  fi
  if [ "$have" -lt $((expected - presses)) ]; then
    echo "FAIL: round $round: $((expected - presses - have)) QSOs lost"
    lost=$((lost + expected - presses - have))
    failed=1
  fi
  [ "$have" -le "$expected" ] || { echo "FAIL: round $round: QSOs appeared"; failed=1; }
  expected=$have

  start_program || { echo "FAIL: round $round: start-up after the kill failed"; failed=1; break; }
  qso_lines DL1ABC.log >now
  if [ "$(wc -l <now)" -ne "$expected" ] || ! head -n "$expected" baseline | cmp -s - now; then
    echo "FAIL: round $round: start-up did not recover the $expected QSOs"
    failed=1
  fi
done
stop_server
[ "$expected" -lt 4500 ] || { echo "FAIL: Alt+Y deleted nothing"; failed=1; }
if [ "$aimed" -ge 5 ] && [ "$torn" -eq 0 ]; then
  echo "FAIL: no kill landed while the new log was being written"
  failed=1
fi

echo "kills: $kills ($cut_short before all deletions were written, $torn mid-write)," \
  "QSOs deleted on purpose: $((4500 - expected)), QSOs lost: $lost"
exit $failed
