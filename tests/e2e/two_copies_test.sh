#!/usr/bin/env bash
# Two programs in one contest folder: the second start, in a terminal of its
# own, says which process holds the folder and ends with status 1, changing
# nothing in it; once the first has gone (even killed outright), the folder
# is free again and its log whole.
# Usage: two_copies_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# Names, sizes, times and contents of everything in the folder.
folder_state() { (cd "$CONTEST" && find . -printf '%p %s %T@ %m\n' | sort && cat -- *.log *.bak MOLV.ini 2>/dev/null | md5sum); }

new_contest
prepare_previous_setup DL1ABC "4117 3" 001
start_shell
start_with_previous_setup DL1ABC
log_qso_shown DL2AAA 001
first=$(kolvarn_pid)
[ -n "$first" ] || fail "the first program is not running"
before=$(folder_state)

# A terminal of its own: a second private server (new-window crashes tmux 3.3a
# with a manual window size).
SECOND_SOCK="$E2E_SOCK-second"
second_cleanup() {
  local status=$?
  tmux -L "$SECOND_SOCK" kill-server 2>/dev/null || true
  (exit $status)
  e2e_cleanup
}
trap second_cleanup EXIT
without_inherited_fds tmux -L "$SECOND_SOCK" -f "$E2E_CONF" new-session -d -s second -x 80 -y 25 \
  "cd '$CONTEST' && '$KOLVARN' 2>'$E2E_DIR/second.err'; echo \$? >'$E2E_DIR/second.status'; sleep 60"
deadline=$(($(now_ms) + 10000))
until [ -s "$E2E_DIR/second.status" ]; do
  [ "$(now_ms)" -lt $deadline ] || fail "the second program did not end by itself"
  sleep 0.05
done
expect_eq "$(cat "$E2E_DIR/second.status")" 1 "the second start: exit status"
grep -qF "in use by another kolvarn (process $first)" "$E2E_DIR/second.err" ||
  fail "the second start did not name the holder: $(cat "$E2E_DIR/second.err")"
expect_file_text "$(folder_state)" "$before" "the folder after the second start"
kill -0 "$first" 2>/dev/null || fail "the first program ended"
tmux -L "$SECOND_SOCK" kill-server 2>/dev/null || true

# The first goes on logging as if nothing had happened.
log_qso_shown DL3BBB 001
# A crash releases the folder: no stale lock to clear by hand.
kill -KILL "$first"
wait_exit 137 "the killed first program"
keys "clear" Enter
start_with_previous_setup DL1ABC
[ "$(tr -d '\r' <"$CONTEST/DL1ABC.log" | grep -cE '^[A-Z]{3}\.[0-9]{2}\.[0-9]{4} .*(DL2AAA|DL3BBB)')" = 2 ] ||
  fail "the log does not hold both QSOs"
keys M-x
wait_for "Do you really want to quit" 5
keys y
wait_exit 0
echo "two copies: the second refused, the first kept its folder"
