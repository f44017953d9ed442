#!/usr/bin/env bash
# One sequence of numbers for the whole station (SERIALS = STATION), drawn
# by three PCs through a JetStream counter: bursts at the same time; one PC
# cut off by a partition logs on from numbers it holds; a PC killed while it
# keys a number; the server killed and started again with an empty store.
# After each, every number keyed whole is the number its QSO was logged
# with, and no number went out twice in the station.
# Usage: station_serials_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/rig.sh"
rig_init "$@"

rig_hub_station SERIALS=STATION

check_numbers() {
  for pc in a b c; do check_keyed_is_logged "$pc"; done
  check_station_numbers_unique a b c
  echo "$1: every number keyed is logged, none twice ($(cat "$(pc_dir a)/keyed.txt" "$(pc_dir b)/keyed.txt" "$(pc_dir c)/keyed.txt" | grep -c .) exchanges keyed)"
}

# Three bursts at once.
pids=()
for pc in a b c; do
  pc_burst "$pc" 4 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a burst failed"; done
check_numbers "three bursts at once"

# c cut off: it logs from the numbers it holds while the others go on.
if rig_can_fault; then
  rig_partition c "hub a b"
  pc_burst c 3 5 &
  burst=$!
  pc_burst a 3 5
  wait $burst || fail "PC c's burst failed"
  rig_heal
  pc_burst c 1 8
  check_numbers "a PC cut off"
fi

# A PC killed while it keys; started again, its next QSO has a new number.
pc_kill_while_keying b "${PC_PREFIX[b]}99X"
on b start_with_previous_setup DL1ABC
pc_burst b 2 5
pc_burst a 1 8
check_numbers "a PC killed while keying"

# The server killed, then back empty: the counter is never below what the PCs hold.
rig_server_kill hub
pc_burst a 1 9
rig_server_start hub --empty
pids=()
for pc in a b c; do
  pc_burst "$pc" 2 10 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a burst failed"; done
check_numbers "the server back empty"
