#!/usr/bin/env bash
# The network between a station's PCs: a partition (nftables) with both sides
# logging, then healed; a link with delay and jitter (vde wirefilter); a PC
# whose clock is 90 s ahead (libfaketime), whose QSO times travel as it
# logged them. After each, every PC holds the same QSOs, none lost and none
# twice, and every number keyed is the number logged.
# Usage: network_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/rig.sh"
rig_init "$@"
rig_can_fault || { echo "SKIP: partitions and delay need network namespaces (root)"; exit 77; }

rig_host hub
rig_station_server hub hub
for pc in a b c; do
  rig_host "$pc"
  offset=()
  [ "$pc" != b ] || offset=(--clock-offset 90)
  rig_station_pc "$pc" "$pc" "${offset[@]}" --servers hub --
  rig_start "$pc"
done

# c cut off from the hub and the others; both sides log.
rig_partition c "hub a b"
pc_burst c 3 &
burst=$!
pc_burst a 2
pc_burst b 2
wait $burst || fail "PC c's burst failed"
rig_heal
rig_converged 7 a b c
for pc in a b c; do check_keyed_is_logged "$pc"; done
echo "a partition with both sides logging: every PC holds the same 7 QSOs"

# a's link delays 150 ms each way, give or take 50.
rig_delay a 150 50
pc_burst a 3 3 &
burst=$!
pc_burst c 2 4
wait $burst || fail "PC a's burst failed"
rig_converged 12 a b c
rig_undelay a
for pc in a b c; do check_keyed_is_logged "$pc"; done
echo "a delayed link with jitter: every PC holds the same 12 QSOs"

# b's clock is 90 s ahead: its QSOs carry its times on every PC.
ahead=$(date -u -d '+90 seconds' +%H:%M)
pc_burst b 1 3
ahead_after=$(date -u -d '+90 seconds' +%H:%M)
rig_converged 13 a b c
time=$(pc_qsos a | awk -v c="${PC_PREFIX[b]}3X" '$1 == c { print $4 }')
[ "$time" = "$ahead" ] || [ "$time" = "$ahead_after" ] ||
  fail "b's QSO shows $time on a, not b's own time ($ahead; the machine's is $(date -u +%H:%M))"
echo "a clock 90 s ahead: its QSO times travel as logged"
