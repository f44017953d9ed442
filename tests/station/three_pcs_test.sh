#!/usr/bin/env bash
# Three PCs of one station, each a real kolvarn in a namespace of its own,
# log a burst of QSOs at the same time, each number keyed by F2 before its
# QSO is logged: every number that went out (the keyer's trace) is the
# number that QSO was logged with, and no PC lost or doubled one.
# Usage: three_pcs_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/rig.sh"
rig_init "$@"

for pc in a b c; do
  rig_host "$pc"
  rig_station_pc "$pc" "$pc"
  rig_start "$pc"
done

pids=()
for pc in a b c; do
  pc_burst "$pc" 8 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a burst failed"; done

for pc in a b c; do
  check_keyed_is_logged "$pc"
  expect_eq "$(pc_qsos "$pc" | wc -l)" 8 "$pc: QSOs in the log"
  expect_eq "$(pc_qsos "$pc" | awk '{ print $1 }' | sort | uniq -d)" "" "$pc: calls logged twice"
done
echo "three PCs: every number keyed is the number logged"
