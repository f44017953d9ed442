#!/usr/bin/env bash
# File-system faults under the real program in a real terminal: a full disk
# while logging, the log made immutable, the contest folder or only the log
# removed, MOLV.ini unwritable at quit, an old log that cannot be copied to its
# backup. A run that cannot go on soundly must end by itself (no hang) with
# exit status 2, the terminal put back and a message on it that names the file
# and the reason. The log keeps every QSO shown as logged, and once the fault
# is gone a new start-up shows them again. The same holds for a file-size
# limit, and a symbolically linked log is written through its link.
# Usage: file_faults_test.sh <kolvarn binary> <source dir>
# The full-disk case needs a tmpfs (root in a mount namespace of its own) and
# the immutable case chattr; without them those cases say SKIP and the rest run.

# A mount namespace of our own, so the small disk is seen by nobody else and
# goes away with the test.
if [ -z "${KOLVARN_FAULTS_NS:-}" ] && [ "$(id -u)" = 0 ] &&
  unshare -m --propagation private true 2>/dev/null; then
  KOLVARN_FAULTS_NS=1 exec unshare -m --propagation private bash "$0" "$@"
fi

source "$(dirname "$0")/lib.sh"
e2e_init "$@"
unmount_and_clean_up() {
  local status=$?
  set +e
  umount -l "$CONTEST" 2>/dev/null
  (exit $status)
  e2e_cleanup
}
trap unmount_and_clean_up EXIT

head_lines() {
  printf '%s\r\n' '<START-OF-HEAD>' 'Contest  : KOLVARN DX CONTEST' 'Station  : DL1ABC' \
    'Entry    : A-MIX' 'Name     : Hans' 'E-mail   : hans@example.org' 'Address  : Street 1' \
    'Club     :' 'Equipment:' 'Antennae :' 'Comments :' '<END-OF-HEAD>' '<START-OF-LOG>'
}
molv_ini='DL1ABC\r\n4117 3\r\n001\r\nT191425\r\n'  # CW port NONE

# A fresh contest folder with an empty log that allows Ctrl+Enter at start-up.
fresh_contest() {
  rm -rf "${CONTEST:?}"/*
  copy_data
  printf "$molv_ini" >"$CONTEST/MOLV.ini"
  head_lines >"$CONTEST/DL1ABC.log"
}

# Starts the program and goes to the operating screen.
operating() {
  # cd again: the folder may be a new one (a mount, a copy put back).
  keys "cd '$CONTEST' && clear" Enter
  start_kolvarn
  wait_for "kB free memory" 10
  keys Space
  wait_for "CTRL\+ENTER for previous setup" 10
  keys C-j
  wait_for "DL1ABC log:" 10
}

# The recent-QSO window (rows 14-20) shows the QSO as logged; the entry line
# below it shows the same fields while they are typed.
shown_logged() { screen | sed -n '14,20p' | grep -Eq "$1 +[0-9]+ +$2 "; }
logged_qso() {
  enter_qso "$1" "$2"
  local i
  for ((i = 0; i < 100; i++)); do
    shown_logged "$1" "$2" && return 0
    sleep 0.05
  done
  fail "$case: $1 was not shown as logged"
}

qso_calls() { awk '/^<START-OF-LOG>/ { on = 1; next } /^<END-OF-LOG>/ { on = 0 } on { print substr($0, 30, 12) }' "$1" | tr -d ' \r'; }

# Waits for the end of the run and checks how it ended: status 2, a restored
# terminal, and the message with both texts given.
ended_with() {  # file name, reason
  wait_for "exit=[0-9]+" 15
  screen | grep -q "exit=2" || fail "$case: exit status is not 2"
  [ "$(e2e_tmux display -p -t e2e '#{alternate_on}')" = 0 ] ||
    fail "$case: the terminal was not put back"
  screen | grep -F "kolvarn:" | grep -F "$1" | grep -qF "$2" ||
    fail "$case: no message naming $1 and \"$2\""
}

# After the fault is gone: a start-up brings every QSO back and shows the last.
recovers() {  # calls expected in the log, in order
  operating
  [ "$(qso_calls "$CONTEST/DL1ABC.log" | tr '\n' ' ')" = "$* " ] ||
    fail "$case: the restarted log holds $(qso_calls "$CONTEST/DL1ABC.log" | tr '\n' ' '), not $*"
  shown_logged "${!#}" "[0-9]+" || fail "$case: the last QSO is not shown after the start-up"
  keys M-x
  wait_for "Do you really want to quit" 5
  keys y
  wait_for "exit=0" 10
}

start_shell

# 1. The disk fills up while QSOs are logged.
# Logs one QSO and adds its call to `calls` once it is shown; false when the
# program refused it instead (it ended with a message).
log_until_refused() {
  enter_qso "$1" 005
  for _ in $(seq 100); do
    shown_logged "$1" 005 && break
    screen | grep -q "exit=" && break
    sleep 0.05
  done
  shown_logged "$1" 005 || return 1
  calls+=("$1")
}

case="disk full"
echo "case: $case"
if [ -n "${KOLVARN_FAULTS_NS:-}" ] && mount -t tmpfs -o size=256k tmpfs "$CONTEST" 2>/dev/null; then
  fresh_contest
  operating
  logged_qso DL1AAA 001
  head -c 10M /dev/zero >"$CONTEST/filler" 2>/dev/null || true  # until the disk is full
  calls=(DL1AAA)
  letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
  # The log's last page still takes lines: log until the program refuses one.
  for n in $(seq 2 60); do
    log_until_refused DL$((n % 10))${letters:$((n % 26)):1}${letters:$((n / 26)):1}A || break
  done
  ended_with DL1ABC.log "No space left on device"
  [ "$(qso_calls "$CONTEST/DL1ABC.log" | tr '\n' ' ')" = "${calls[*]} " ] ||
    fail "$case: the log does not hold exactly the ${#calls[@]} QSOs shown"
  echo "disk full: ${#calls[@]} QSOs logged, the next one refused"
  ls "$CONTEST"/*.tmp >/dev/null 2>&1 && fail "$case: a temporary file was left"
  rm -f "$CONTEST/filler"
  recovers "${calls[@]}"
  umount -l "$CONTEST"
else
  echo "SKIP: $case: no tmpfs can be mounted here"
fi

# 2. The log is made immutable while the program runs.
case="immutable log"
echo "case: $case"
fresh_contest
if touch "$CONTEST/probe" && chattr +i "$CONTEST/probe" 2>/dev/null; then
  chattr -i "$CONTEST/probe"
  operating
  logged_qso DL1AAA 001
  logged_qso DL2BBB 002
  chattr +i "$CONTEST/DL1ABC.log"
  enter_qso DL3CCC 003
  ended_with DL1ABC.log "Operation not permitted"
  chattr -i "$CONTEST/DL1ABC.log"
  recovers DL1AAA DL2BBB
else
  echo "SKIP: $case: chattr +i does not work here"
fi
rm -f "$CONTEST/probe"

# 3. The contest folder is removed while the program runs.
case="folder removed"
echo "case: $case"
fresh_contest
operating
logged_qso DL1AAA 001
cp -a "$CONTEST" "$E2E_DIR/copy"
rm -rf "$CONTEST"
enter_qso DL2BBB 002
ended_with DL1ABC.log "No such file or directory"
mv "$E2E_DIR/copy" "$CONTEST"
recovers DL1AAA

# 3b. Only the log file is deleted while the program runs: the next QSO puts
#     the whole log back from memory and the run goes on.
case="log deleted"
echo "case: $case"
fresh_contest
operating
logged_qso DL1AAA 001
logged_qso DL2BBB 002
rm "$CONTEST/DL1ABC.log"
logged_qso DL3CCC 003
head -1 "$CONTEST/DL1ABC.log" | grep -q '^<START-OF-HEAD>' || fail "$case: the log has no head"
[ "$(qso_calls "$CONTEST/DL1ABC.log" | tr '\n' ' ')" = "DL1AAA DL2BBB DL3CCC " ] ||
  fail "$case: the log holds $(qso_calls "$CONTEST/DL1ABC.log" | tr '\n' ' ')"
keys M-x
wait_for "Do you really want to quit" 5
keys y
wait_for "exit=0" 10
recovers DL1AAA DL2BBB DL3CCC

# 4. MOLV.ini cannot be written when the operator quits.
case="MOLV.ini a folder"
echo "case: $case"
fresh_contest
operating
logged_qso DL1AAA 001
rm "$CONTEST/MOLV.ini"
mkdir "$CONTEST/MOLV.ini"
keys M-x
wait_for "Do you really want to quit" 5
keys y
ended_with MOLV.ini "Is a directory"
[ "$(qso_calls "$CONTEST/DL1ABC.log")" = DL1AAA ] || fail "$case: the log lost its QSO"
rmdir "$CONTEST/MOLV.ini"
printf "$molv_ini" >"$CONTEST/MOLV.ini"
recovers DL1AAA

# 5. At start-up the old log cannot be copied to its backup: the run ends
#    before the old log is touched.
case="backup a folder"
echo "case: $case"
fresh_contest
operating
logged_qso DL1AAA 001
keys M-x
wait_for "Do you really want to quit" 5
keys y
wait_for "exit=0" 10
cp "$CONTEST/DL1ABC.log" "$E2E_DIR/old.log"
rm -f "$CONTEST/DL1ABC.bak"
mkdir "$CONTEST/DL1ABC.bak"
keys "clear" Enter
start_kolvarn
wait_for "kB free memory" 10
keys Space
wait_for "CTRL\+ENTER for previous setup" 10
keys C-j
ended_with DL1ABC.bak "Is a directory"
screen | grep -qF "DL1ABC.log was left as it was" || fail "$case: no word about the old log"
cmp -s "$CONTEST/DL1ABC.log" "$E2E_DIR/old.log" || fail "$case: the old log was changed"
rmdir "$CONTEST/DL1ABC.bak"
recovers DL1AAA

# 6. A file-size limit (ulimit -f) is reached while QSOs are logged: the write
#    fails like a full disk's, instead of SIGXFSZ killing the program mid-line.
case="file-size limit"
echo "case: $case"
fresh_contest
unlimited=$KOLVARN
printf '#!/bin/bash\nulimit -f 2\nexec "%s" "$@"\n' "$unlimited" >"$E2E_DIR/limited"
chmod +x "$E2E_DIR/limited"
KOLVARN="$E2E_DIR/limited"
operating
KOLVARN=$unlimited
calls=()
for n in $(seq 1 60); do
  log_until_refused DL$((n % 10))A$(printf '%03d' "$n" | tr 0-9 A-J) || break
done
ended_with DL1ABC.log "File too large"
[ "$(tail -c 2 "$CONTEST/DL1ABC.log" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$case: a torn line ends the log"
[ "$(qso_calls "$CONTEST/DL1ABC.log" | tr '\n' ' ')" = "${calls[*]} " ] ||
  fail "$case: the log does not hold exactly the ${#calls[@]} QSOs shown"
echo "file-size limit: ${#calls[@]} QSOs logged, the next one refused"
recovers "${calls[@]}"

# 7. The log is a symbolic link into another folder: the start-up and every
#    QSO go to the link's target, and the link stays a link.
case="symlinked log"
echo "case: $case"
fresh_contest
mkdir "$CONTEST/store"
mv "$CONTEST/DL1ABC.log" "$CONTEST/store/DL1ABC.log"
ln -s store/DL1ABC.log "$CONTEST/DL1ABC.log"
operating
logged_qso DL1AAA 001
keys M-x
wait_for "Do you really want to quit" 5
keys y
wait_for "exit=0" 10
[ -L "$CONTEST/DL1ABC.log" ] || fail "$case: the link was replaced by a file"
[ "$(qso_calls "$CONTEST/store/DL1ABC.log")" = DL1AAA ] || fail "$case: the link's target lacks the QSO"
recovers DL1AAA
[ -L "$CONTEST/DL1ABC.log" ] || fail "$case: the second start replaced the link"

echo "file faults: done"
