#!/usr/bin/env bash
# `kolvarn --check` tells the settings of a station PC and of its broadcasts
# as a start would meet them: the servers, name, credentials file (read with
# the link's own refusals) and numbers' rule, the operator, the UDP
# destinations (socket opened), the dashboard's port (bound and let go), the
# voice device and the keyer trace. A PC logging alone is told which station
# settings do nothing. A missing name, a credentials file others may read and
# a dashboard port already taken are problems.
# Usage: check_station_settings_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }

HOLDER=
stop_holder() {
  [ -n "$HOLDER" ] || return 0
  kill -KILL "$HOLDER" 2>/dev/null || true
  wait "$HOLDER" 2>/dev/null || true
}
trap 'rc=$?; stop_holder; set +e; (exit $rc); e2e_cleanup' EXIT

new_contest
base=$(cat "$CONTEST/kolvarn.cfg")
(umask 077 && echo "PC1:secret" >"$E2E_DIR/owner-only.cred")
(umask 022 && echo "PC1:secret" >"$E2E_DIR/readable.cred")

# A port held by another program, and one nobody holds.
python3 -u -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
t = socket.socket(); t.bind(("127.0.0.1", 0)); free = t.getsockname()[1]; t.close()
print(s.getsockname()[1], free, flush=True)
time.sleep(600)
' >"$E2E_DIR/ports" &
HOLDER=$!
for _ in $(seq 50); do [ -s "$E2E_DIR/ports" ] && break; sleep 0.1; done
read -r taken free <"$E2E_DIR/ports" || fail "no ports to test with"

# check NAME STATUS "SETTING=value;..." "EXPECTED LINE|..." [ABSENT_TEXT]
check() {
  local name=$1 want_status=$2 settings=$3 lines=$4 absent=${5:-}
  { echo "$base"; tr ';' '\n' <<<"$settings"; } >"$CONTEST/kolvarn.cfg"
  set +e
  out=$(cd "$CONTEST" && setsid "$KOLVARN" --check </dev/null 2>&1)
  status=$?
  set -e
  expect_eq "$status" "$want_status" "$name: exit status ($out)"
  local line
  while IFS= read -r line; do
    grep -qxF -- "$line" <<<"$out" || fail "$name: no line '$line' in: $out"
  done < <(tr '|' '\n' <<<"$lines")
  [ -z "$absent" ] || ! grep -qF -- "$absent" <<<"$out" || fail "$name: '$absent' told in: $out"
}

check "alone" 0 "" \
"ok      no STATION_SERVERS: this PC logs alone|\
ok      no OPERATOR: the log's own call is told as the operator|\
ok      no UDP_BROADCAST: no QSO or radio broadcasts|\
ok      no DASHBOARD: no live dashboard|\
ok      VOICE_AUDIO = none: nothing is sent in SSB" "no effect"

check "alone with station settings" 0 "STATION_NAME = PC1;SERIALS = STATION;STATION_HUB = YES;ONE_SIGNAL_PER_BAND = YES" \
"ok      STATION_NAME: no effect while STATION_SERVERS is not set|\
ok      SERIALS: no effect while STATION_SERVERS is not set|\
ok      STATION_HUB: no effect while STATION_SERVERS is not set|\
ok      ONE_SIGNAL_PER_BAND: no effect while STATION_SERVERS is not set" "STATION_CREDENTIALS"

check "a station PC" 0 "STATION_SERVERS = nats://10.1.1.1:4222,nats://10.1.1.2:4222;STATION_NAME = PC1;\
STATION_CREDENTIALS = $E2E_DIR/owner-only.cred;SERIALS = BAND;OPERATOR = UA3XYZ;\
UDP_BROADCAST = 127.0.0.1:12061 127.0.0.255;DASHBOARD = $free;VOICE_AUDIO = plughw:CODEC;VOICE_ENTER = YES;\
KEYED_TRACE = keyed.txt;ONE_SIGNAL_PER_BAND = YES" \
"ok      station PC PC1 on nats://10.1.1.1:4222,nats://10.1.1.2:4222, SERIALS = BAND (one sequence per band for the station)|\
ok      STATION_CREDENTIALS $E2E_DIR/owner-only.cred: owner-only, user PC1|\
ok      OPERATOR = UA3XYZ|\
ok      UDP_BROADCAST: QSOs and the radio go to 127.0.0.1:12061,127.0.0.255 (socket opened)|\
ok      DASHBOARD = $free on 127.0.0.1: the live dashboard's port can be had|\
ok      VOICE_AUDIO = plughw:CODEC: SSB messages are played and recorded there; VOICE_ENTER = YES|\
ok      KEYED_TRACE = keyed.txt: every message keyed is written there (a testing aid)|\
ok      ONE_SIGNAL_PER_BAND = YES: a band or mode key is refused where another PC runs" "secret"

check "problems" 1 "STATION_SERVERS = nats://10.1.1.1:4222;STATION_CREDENTIALS = $E2E_DIR/readable.cred;\
DASHBOARD = $taken" \
"PROBLEM STATION_SERVERS is set but STATION_NAME is not: name this PC in kolvarn.cfg|\
PROBLEM STATION_CREDENTIALS $E2E_DIR/readable.cred may be read by others than its owner (chmod 600 $E2E_DIR/readable.cred)|\
kolvarn --check: 3 problems found" "secret"
grep -qE "^PROBLEM +DASHBOARD: .*$taken" <<<"$out" || fail "the taken dashboard port was not told: $out"
echo "check: station and broadcast settings told"
