#!/usr/bin/env bash
# The rig itself: a single-PC kolvarn runs and logs inside a host namespace
# with its radio (rigctld) beside it; a nats-server on another host answers
# across the bridge; a partition cuts it off and healing brings it back; a
# delayed link shows its delay in the round trip; a stopped server stops
# answering; a PC's clock runs 90 s ahead; a cluster of three servers forms
# and keeps a leader when one is killed. Then the teardown: after a run that
# passes, one that fails half-way and one that its watchdog ends, nothing of
# the rig is left (namespaces, processes, tmux servers, folders). Without
# root the same runs go on loopback ports and the faults are left out.
# Usage: rig_smoke_test.sh <kolvarn binary> <source dir>
set -euo pipefail
HERE=$(dirname "$(readlink -f "$0")")

if [ "${1:-}" = --inner ]; then
  shift
  source "$HERE/rig.sh"
  rig_init "$@"
  rig_host hub
  rig_host a
  rig_host b
  rig_server hub hub
  rig_nats_ping a hub >/dev/null || fail "the server does not answer from host a"
  rig_nats_ping b hub >/dev/null || fail "the server does not answer from host b"

  rig_pc a a
  rig_pc b b --clock-offset 90
  rig_rigctld a
  rig_radio a F 7025000 M CW 500
  on a prepare_previous_setup DL1ABC "4117 3" 001
  on a start_shell
  on a start_with_previous_setup DL1ABC
  on a wait_text 1 13 "RIG 7025.0 kHz" 10
  on a log_qso_shown DL2AAA 001
  grep -q 'DL2AAA' "$(pc_dir a)/DL1ABC.log" || fail "the QSO is not in the log of PC a"
  pid=$(on a kolvarn_pid)
  [ -n "$pid" ] || fail "kolvarn is not running on PC a"
  if [ "$RIG_MODE" = netns ]; then
    expect_eq "$(ip netns identify "$pid")" "kvrig-$RIG_ID-a" "the namespace kolvarn runs in"
  fi
  [ "${RIG_SMOKE_FAIL:-}" != midway ] || fail "failing on purpose half-way"
  if [ "${RIG_SMOKE_FAIL:-}" = hang ]; then
    sleep 120 &
    RIG_PIDS+=($!)
    wait $!
  fi

  # The clock of PC b, as its screen shows it, is 90 s ahead of the machine's.
  on b prepare_previous_setup DL1ABC "4117 3" 001
  on b start_shell
  on b start_with_previous_setup DL1ABC
  # The screen is read between two readings of the machine's clock: on a
  # busy machine the read alone may take seconds.
  before=$(date -u +%s)
  shown=$(on b text_at 21 11 8)
  after=$(date -u +%s)
  IFS=: read -r hh mm ss <<<"$shown"
  seconds_off() { echo $(((10#$hh * 3600 + 10#$mm * 60 + 10#$ss - $1 % 86400 + 86400 + 43200) % 86400 - 43200)); }
  early=$(seconds_off "$before")
  late=$(seconds_off "$after")
  [ "$early" -ge 88 ] && [ "$late" -le 92 ] || fail "PC b's clock is $late to $early s off, not 90 ('$shown')"

  if rig_can_fault; then
    rig_partition a hub
    if rig_nats_ping a hub 1 >/dev/null; then fail "the server still answers host a across the partition"; fi
    rig_nats_ping b hub >/dev/null || fail "the partition cut host b off too"
    rig_heal
    rig_nats_ping a hub >/dev/null || fail "the server does not answer host a after healing"

    rig_loss a 100
    if rig_nats_ping a hub 1 >/dev/null; then fail "the server answers through a link that drops everything"; fi
    rig_heal

    base=$(rig_nats_ping a hub) || fail "no round trip before the delay"
    rig_delay a 100 10
    within 5000 rig_nats_ping a hub 3 >/dev/null || fail "no answer through the delayed link"
    delayed=$(rig_nats_ping a hub 3) || fail "no round trip through the delayed link"
    [ "$delayed" -ge 170 ] && [ "$delayed" -le 600 ] || fail "round trip $delayed ms through a 100 ms each way link"
    rig_undelay a
    within 5000 rig_nats_ping a hub >/dev/null || fail "no answer once the delay is gone"
    # The best of three: a busy machine may hold up one round trip, the
    # delay would hold up all.
    after=
    for _ in 1 2 3; do
      rtt=$(rig_nats_ping a hub) || continue
      [ -n "$after" ] && [ "$after" -le "$rtt" ] || after=$rtt
    done
    [ -n "$after" ] && [ "$after" -lt 50 ] || fail "round trip ${after:-none} ms after the delay is gone"
    echo "round trip: ${base} ms, ${delayed} ms delayed 100+-10 ms each way, ${after} ms after"
  else
    echo "rig: partitions, drops and delay left out (no network namespaces)"
  fi

  # A three-server JetStream cluster forms across the bridge, and two of
  # them still elect a leader when the third is killed.
  for s in s1 s2 s3; do rig_host "$s"; done
  for s in s1 s2 s3; do rig_server_declare "$s" "$s" --cluster s1,s2,s3; done
  for s in s1 s2 s3; do rig_server_start "$s"; done
  rig_wait_cluster s1 3
  rig_server_kill s1
  rig_wait_cluster s2 2
  rig_nats_ping a s3 >/dev/null || fail "a cluster member does not answer host a"

  rig_server_stall hub
  if rig_nats_ping a hub 1 >/dev/null; then fail "a stopped server still answers"; fi
  rig_server_resume hub
  rig_nats_ping a hub >/dev/null || fail "the server does not answer once it goes on"
  echo "rig smoke ($RIG_MODE): passed"
  exit 0
fi

KOLVARN=$1
SRC=$2
command -v nats-server >/dev/null || { echo "SKIP: nats-server is not installed"; exit 77; }
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

# Whatever a manifest lists is gone.
check_gone() {
  local manifest=$1 what=$2 kind name
  [ -s "$manifest" ] || { echo "FAIL: $what: the rig listed nothing it made" >&2; exit 1; }
  while read -r kind name; do
    case $kind in
      ns) ! ip netns list 2>/dev/null | grep -qw -- "$name" || { echo "FAIL: $what: namespace $name left" >&2; exit 1; } ;;
      pid) ! kill -0 "$name" 2>/dev/null || { echo "FAIL: $what: process $name left" >&2; exit 1; } ;;
      sock) ! tmux -L "$name" list-sessions >/dev/null 2>&1 || { echo "FAIL: $what: tmux server $name left" >&2; exit 1; } ;;
      dir) [ ! -e "$name" ] || { echo "FAIL: $what: folder $name left" >&2; exit 1; } ;;
    esac
  done <"$manifest"
  local id
  id=$(sed -n 's/^ns kvrig-\([0-9a-f]*\)-.*/\1/p' "$manifest" | head -1)
  if [ -n "$id" ] && ip netns list 2>/dev/null | grep -q "kvrig-$id-"; then
    echo "FAIL: $what: a namespace kvrig-$id-* is left" >&2
    exit 1
  fi
}

WORK=$(mktemp -d /tmp/kolvarn-rig-smoke-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# run NAME EXPECTED_STATUS ENV...: one inner run, its status and its leftovers.
run() {
  local name=$1 want=$2
  shift 2
  local status=0
  env "$@" RIG_MANIFEST="$WORK/$name.manifest" bash "$0" --inner "$KOLVARN" "$SRC" >"$WORK/$name.out" 2>&1 || status=$?
  if [ $status -ne "$want" ]; then
    cat "$WORK/$name.out" >&2
    echo "FAIL: $name: exit status $status, expected $want" >&2
    exit 1
  fi
  check_gone "$WORK/$name.manifest" "$name"
  grep -E '^rig:|^round trip' "$WORK/$name.out" | sed "s/^/$name: /"
}

run whole 0
run failing 1 RIG_SMOKE_FAIL=midway
grep -q 'failing on purpose' "$WORK/failing.out" || { cat "$WORK/failing.out" >&2; echo "FAIL: the failing run failed elsewhere" >&2; exit 1; }
run watchdog 143 RIG_SMOKE_FAIL=hang RIG_TIMEOUT=12
grep -q 'rig: timed out' "$WORK/watchdog.out" || { echo "FAIL: the watchdog did not say it fired" >&2; exit 1; }
if [ "$(id -u)" = 0 ]; then
  run loopback 0 RIG_FORCE_LOOPBACK=1
fi
echo "rig smoke: passed, teardown left nothing"
