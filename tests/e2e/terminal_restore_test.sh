#!/bin/bash
# The logger in a real terminal (a private tmux server): the screen appears,
# a too-small window gets the resize message and a resize redraws, and every
# way out (Alt+X, SIGTERM, SIGHUP) leaves the shell's terminal as it was.
# Usage: terminal_restore_test.sh <kolvarn binary> <source dir>
set -u

BIN=$(realpath "$1")
SRC=$(realpath "$2")
TMP=$(mktemp -d)
SOCK="kolvarn-restore-$$-$RANDOM"
CONF="$SRC/tests/e2e/tmux-test.conf"
T() { tmux -L "$SOCK" -f "$CONF" "$@"; }
# The pane's shell may still write into $TMP while the server goes down.
cleanup() { T kill-server 2>/dev/null; rm -rf "$TMP" 2>/dev/null || { sleep 0.3; rm -rf "$TMP"; }; }
trap cleanup EXIT

FAILED=0
fail() { echo "FAIL: $*"; echo "--- pane ---"; T capture-pane -p -t e2e; echo "------------"; FAILED=1; }
pane() { T capture-pane -p -t e2e; }
# wait_for TEXT [seconds]: until the pane shows TEXT.
wait_for() {
  local deadline=$((SECONDS + ${2:-15}))
  while [ $SECONDS -lt $deadline ]; do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
gone() {
  local deadline=$((SECONDS + ${2:-15}))
  while [ $SECONDS -lt $deadline ]; do
    pane | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  return 1
}

mkdir -p "$TMP/contest"
[ -d "$SRC/data" ] && cp -rn "$SRC/data/." "$TMP/contest/" 2>/dev/null
# Prints the terminal modes that matter, for the checks after each run.
cat > "$TMP/modes.sh" <<'MODES'
m=$(stty -a | tr ' ;' '\n\n')
r=""
for f in icanon echo isig icrnl ixon opost; do
  echo "$m" | grep -qx -- "$f" && r="$r $f" || r="$r -$f"
done
echo "MODES:$r"
MODES

# The server must not keep a descriptor this script inherited (a lock held
# around the test run) if the script is killed before its cleanup.
(
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
  done
  exec tmux -L "$SOCK" -f "$CONF" new-session -d -s e2e -x 80 -y 25 "env -i HOME=$TMP HISTFILE=/dev/null PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"
)
T set -g window-size manual 2>/dev/null
wait_for '$' || fail "no shell prompt"

N=0
# start: runs the program in the pane; its pid lands in $TMP/pid.N
start() {
  N=$((N + 1))
  rm -f "$TMP/pid"
  T send-keys -t e2e "clear; cd $TMP/contest && bash -c 'echo \$\$ > $TMP/pid; exec $BIN'; echo EXIT-$N=\$?" Enter
}
check_restored() {  # $1: what ended the run, $2: the exit status expected (optional)
  if ! wait_for "EXIT-$N=" 15; then
    fail "$1: the program did not end"
    return
  fi
  if [ -n "${2:-}" ]; then
    pane | grep -qF "EXIT-$N=$2" || fail "$1: exit status is not $2"
  fi
  [ "$(T display -p -t e2e '#{alternate_on}')" = "0" ] || fail "$1: still on the alternate screen"
  [ "$(T display -p -t e2e '#{cursor_flag}')" = "1" ] || fail "$1: cursor left hidden"
  T send-keys -t e2e "clear; bash $TMP/modes.sh" Enter
  wait_for "MODES:" 10 || fail "$1: shell does not answer"
  pane | grep -qF "MODES: icanon echo isig icrnl ixon opost" || fail "$1: terminal modes not restored"
}

# 1. The screen appears; Alt+X ends the run (answering a quit question if one comes).
start
wait_for "KOLVARN DX CONTEST" 5 || fail "title screen did not appear"
for attempt in 1 2 3 4; do
  T send-keys -t e2e M-x
  wait_for "EXIT-$N=" 1 && break
  T send-keys -t e2e y
  wait_for "EXIT-$N=" 1 && break
done
check_restored "Alt+X"

# 2. SIGTERM and 3. SIGHUP.
for sig in TERM HUP; do
  start
  wait_for "KOLVARN DX CONTEST" 5 || fail "$sig: title screen did not appear"
  for i in $(seq 50); do [ -s "$TMP/pid" ] && break; sleep 0.05; done
  kill -"$sig" "$(cat "$TMP/pid")"
  check_restored "SIG$sig" "$([ "$sig" = TERM ] && echo 143 || echo 129)"
done

# 4. Too small a window: the message, then a full redraw after the resize.
T resize-window -t e2e -x 80 -y 24
start
wait_for "80 x 25" 5 || fail "no message for a window of 80 x 24"
pane | grep -qF "KOLVARN DX CONTEST" && fail "drew the screen in a window that is too small"
T resize-window -t e2e -x 80 -y 25
wait_for "KOLVARN DX CONTEST" 5 || fail "no redraw after the resize to 80 x 25"
pane | grep -qF "80 x 25" && fail "the resize message stayed"
# Shrinking again while running brings the message back, and growing the screen back.
T resize-window -t e2e -x 79 -y 25
wait_for "80 x 25" 5 || fail "no message for a window of 79 x 25"
T resize-window -t e2e -x 80 -y 25
wait_for "KOLVARN DX CONTEST" 5 || fail "no redraw after the second resize"
kill -TERM "$(cat "$TMP/pid")"
check_restored "SIGTERM after resizing" 143

# 5. The same on the operating screen, where a QSO is logged first: the resize
#    redraws every cell as it was (text and colours, the running clock aside),
#    and SIGTERM or SIGHUP there leaves the QSO on disk and the shell restored.
cd "$TMP/contest" || exit 1
printf '%s\n' 'COM1 = /nonexistent/kolvarn-e2e/ttyS0' 'COM2 = /nonexistent/kolvarn-e2e/ttyS1' \
  'LPT1 = /nonexistent/kolvarn-e2e/parport0' 'LPT2 = /nonexistent/kolvarn-e2e/parport1' 'AUDIO = none' >kolvarn.cfg
printf '%s\r\n' DL1ABC '4117 3' 001 T191425 >MOLV.ini  # 14 MHz CW, OPERATING, CW port NONE
printf '%s\r\n' '<START-OF-HEAD>' 'Station  : DL1ABC' 'Name     : Hans' 'E-mail   : hans@example.org' \
  'Address  : Street 1' '<END-OF-HEAD>' >DL1ABC.log
cd - >/dev/null || exit 1
QSO_LINE='  14   CW  [0-9]{2}:[0-9]{2}  JA1XYZ       599 001   599 005   JA         5'
# The screen with its colours, the clock's time masked.
operating_picture() { T capture-pane -p -e -N -t e2e | sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/HH:MM:SS/'; }
for sig in TERM HUP; do
  start
  wait_for "kB free memory" || { fail "SIG$sig: no memory prompt"; break; }
  T send-keys -t e2e Space
  wait_for "CTRL+ENTER for previous setup" || { fail "SIG$sig: no previous setup offered"; break; }
  T send-keys -t e2e C-j
  wait_for "DL1ABC log:" || { fail "SIG$sig: no operating screen"; break; }
  if [ "$sig" = TERM ]; then
    T send-keys -t e2e -l ja1xyz
    wait_for "JA1XYZ" || fail "the call does not appear"
    T send-keys -t e2e Tab
    T send-keys -t e2e -l 5
    T send-keys -t e2e Enter
    for i in $(seq 150); do tr -d '\r' <"$TMP/contest/DL1ABC.log" | grep -Eq "$QSO_LINE" && break; sleep 0.1; done
    wait_for " 002 " || fail "the sent number did not step after the QSO"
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
      T resize-window -t e2e -x 80 -y 24
      wait_for "80 x 25" || fail "no message when the operating screen shrinks to 80 x 24"
      T resize-window -t e2e -x 80 -y 25
      wait_for "DL1ABC log:" || fail "no redraw of the operating screen after the resize"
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
      fail "the operating screen after the resize differs from the one before"
      diff <(echo "$before") <(echo "$after") | head -20
    fi
  fi
  for i in $(seq 50); do [ -s "$TMP/pid" ] && break; sleep 0.05; done
  kill -"$sig" "$(cat "$TMP/pid")"
  check_restored "SIG$sig on the operating screen" "$([ "$sig" = TERM ] && echo 143 || echo 129)"
  tr -d '\r' <"$TMP/contest/DL1ABC.log" | grep -Eq "$QSO_LINE" || fail "SIG$sig: the logged QSO is not in the log"
  grep -q 'END-OF-LOG' "$TMP/contest/DL1ABC.log" && fail "SIG$sig: a score table was written"
done

exit $FAILED
