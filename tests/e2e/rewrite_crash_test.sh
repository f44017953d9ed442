#!/usr/bin/env bash
# Kills the real program (SIGKILL) while Alt+Y rewrites a 4500-QSO log, again
# and again: every other round at a random moment, the others the instant the
# replacement file appears, that is while the new log is being written. After every kill the log must be complete: the
# QSO lines of the log before the kill, or with some of the last ones deleted by
# the Alt+Y presses sent, never fewer, never a torn file. Each next start-up
# replays that log, so it is the recovery under test.
# Usage: rewrite_crash_test.sh <path-to-kolvarn> <source-dir>
set -u
bin=$1
src=$2
rounds=${KOLVARN_CRASH_ROUNDS:-30}

command -v tmux >/dev/null || { echo "SKIP: no tmux"; exit 77; }

work=$(mktemp -d /tmp/kolvarn-rewrite-crash-XXXXXX)
server="kolvarn-rewrite-$$"
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cd "$work" || exit 1
for f in Texts.lst DXCC.lst Stns.dta; do
  [ -f "$src/data/$f" ] && cp "$src/data/$f" .
done
printf 'DL1ABC\r\n4117 3\r\n001\r\nT191425\r\n' >MOLV.ini  # CW port NONE
cat >tmux.conf <<'EOF'
set -s extended-keys always
set -s escape-time 0
set -g default-terminal tmux-256color
EOF

# A 4500-QSO log with a head that allows the previous-setup shortcut.
awk 'BEGIN {
  srand(4711);
  printf "<START-OF-HEAD>\r\nContest  : KOLVARN DX CONTEST\r\nStation  : DL1ABC\r\n";
  printf "Entry    : A-MIX\r\nName     : Hans\r\nE-mail   : hans@example.org\r\n";
  printf "Address  : Street 1\r\nClub     :\r\nEquipment:\r\nAntennae :\r\nComments :\r\n";
  printf "<END-OF-HEAD>\r\n";
  dash = "---------------------------------------------------------------------------";
  printf "%s\r\nDATE        BAND MODE  UT    STATION      SENT      RCVD     DXCC  OBL  PTS\r\n%s\r\n", dash, dash;
  printf "<START-OF-LOG>\r\n";
  split("DL OK SP G JA K W UA RA RW RK F I EA", pfx, " ");
  split("1.8 3.5 7 14 21 28", bands, " ");
  split("MA SP KA NO SV TA", obl, " ");
  letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (i = 1; i <= 4500; i++) {
    p = pfx[int(rand() * 14) + 1];
    call = p int(rand() * 10);
    n = int(rand() * 3) + 1;
    for (k = 0; k < n; k++) call = call substr(letters, int(rand() * 26) + 1, 1);
    mode = rand() < 0.5 ? "CW" : "SB";
    rep = mode == "SB" ? "59  " : "599 ";
    rcvd = (substr(p, 1, 1) == "U" || substr(p, 1, 1) == "R") ? obl[int(rand() * 6) + 1] : sprintf("%03d", int(rand() * 999) + 1);
    printf "MAR.17.2001  %-3s  %s  %02d:%02d  %-12s %s%-4s  %s%-4s          -\r\n", bands[int(rand() * 6) + 1], mode, int(i / 60) % 24, i % 60, call, rep, sprintf("%03d", i % 1000), rep, rcvd;
  }
}' >DL1ABC.log

# QSO lines without their year: a rewrite dates every line with the current year.
qso_lines() { awk '/^<START-OF-LOG>/ { on = 1; next } on' "$1" | tr -d '\r' | sed 's/^\(......\)\.[0-9]\{4\}/\1.YEAR/'; }

wait_for() {  # text, timeout in tenths of a second
  local i
  for ((i = 0; i < $2; i++)); do
    tmux -L "$server" capture-pane -p 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

start_program() {
  tmux -L "$server" -f tmux.conf new-session -d -x 80 -y 25 -c "$work" "exec '$bin'" || return 1
  if wait_for "kB free memory" 100 && { tmux -L "$server" send-keys Space; :; } &&
     wait_for "CTRL+ENTER for previous setup" 100 && { tmux -L "$server" send-keys C-j; :; } &&
     wait_for "DL1ABC log:" 100; then
    return 0
  fi
  echo "the screen at the failed start-up:"
  tmux -L "$server" capture-pane -p 2>/dev/null
  ls -l "$work"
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
  pid=$(tmux -L "$server" display-message -p '#{pane_pid}')
  presses=$((RANDOM % 3 + 1))
  ((round % 2)) && presses=1
  if ((round % 2)); then
    # Aimed: the replacement file exists only while it is being written, so the
    # kill the moment it appears lands inside the write.
    tmux -L "$server" send-keys M-y
    for ((spin = 0; spin < 2000000; spin++)); do [ -e DL1ABC.log.tmp ] && break; done
    aimed=$((aimed + 1))
  else
    for ((k = 0; k < presses; k++)); do
      tmux -L "$server" send-keys M-y
      sleep "0.0$((RANDOM % 6))"
    done
    sleep "0.$(printf %03d $((RANDOM % 160)))"
  fi
  kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1))
  tmux -L "$server" kill-server 2>/dev/null
  # The next start-up must not reach the server that is still going down.
  for ((i = 0; i < 50; i++)); do
    tmux -L "$server" list-sessions >/dev/null 2>&1 || break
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
tmux -L "$server" kill-server 2>/dev/null
[ "$expected" -lt 4500 ] || { echo "FAIL: Alt+Y deleted nothing"; failed=1; }
if [ "$aimed" -ge 5 ] && [ "$torn" -eq 0 ]; then
  echo "FAIL: no kill landed while the new log was being written"
  failed=1
fi

echo "kills: $kills ($cut_short before all deletions were written, $torn mid-write)," \
  "QSOs deleted on purpose: $((4500 - expected)), QSOs lost: $lost"
exit $failed
