#!/usr/bin/env bash
# The program itself needs no NATS library: the shared log's code is a module
# loaded only when kolvarn.cfg names servers. A copy of the program without the
# module beside it, started with servers set, says the shared log is off and
# logs alone.
# Usage: station_module_missing_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

if command -v ldd >/dev/null; then
  needs=$(ldd "$KOLVARN")
  ! grep -qi nats <<<"$needs" || fail "the program links the NATS library: $needs"
fi

mkdir "$E2E_DIR/alone"
cp "$KOLVARN" "$E2E_DIR/alone/kolvarn"
KOLVARN=$E2E_DIR/alone/kolvarn
new_contest
printf 'STATION_SERVERS = nats://127.0.0.1:4222\nSTATION_NAME = pc1\nSERIALS = STATION\n' >>"$CONTEST/kolvarn.cfg"
prepare_previous_setup DL1ABC "4117 3" 001
joined() { e2e_tmux capture-pane -p -J -t e2e; }
start_shell
start_kolvarn
wait_for "kB free memory" 15
wait_for "shared log off: kolvarn-station.so is not installed" 5
keys Space
wait_gone "shared log off" 10
wait_for 'CTRL\+ENTER for previous setup' 15
keys C-j
wait_for "DL1ABC log:" 15
log_qso_shown OK1XYZ 123
keys M-x
wait_for "Do you really want to quit" 5
type_text "y"
wait_exit 0
joined | grep -qF "kolvarn: shared log off: kolvarn-station.so is not installed" ||
  fail "the notice was not told again after the run: $(joined)"
grep -q "OK1XYZ" "$CONTEST/DL1ABC.log" || fail "the QSO is not in the log: $(cat "$CONTEST/DL1ABC.log")"
echo ok
