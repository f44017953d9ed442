#!/usr/bin/env bash
# Crashes in a station of three PCs around one server: a PC killed (kill -9)
# while it keys an exchange in the middle of a burst, and started again; the
# server killed in the middle of bursts and started again on its store; the
# server started again with an empty store, refilled by the PCs. After each,
# every PC holds the same QSOs, none lost and none twice, the merged export
# has them all, and every number keyed whole is the number its QSO was
# logged with.
# Usage: crash_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/rig.sh"
rig_init "$@"

rig_hub_station

check_all() {
  rig_converged "$1" a b c
  for pc in a b c; do check_keyed_is_logged "$pc"; done
  echo "$2: every PC holds the same $1 QSOs"
}

# A PC killed while it keys, in the middle of its burst and another's.
pc_burst b 6 &
burst=$!
pc_burst a 3
pc_kill_while_keying a "${PC_PREFIX[a]}99X"
on a start_with_previous_setup DL1ABC
pc_burst a 3 4
wait $burst || fail "PC b's burst failed"
check_all 12 "a PC killed while keying"

# The server killed while two PCs log; they log on, and it comes back on its store.
pc_burst a 4 7 &
burst=$!
pc_burst c 2
rig_server_kill hub
pc_burst c 2 3
wait $burst || fail "PC a's burst failed"
rig_server_start hub
check_all 20 "the server killed in a burst"

# The server back with an empty store: the PCs give it their QSOs again.
rig_server_kill hub
rig_server_start hub --empty
pc_burst b 2 7
check_all 22 "the server back empty"
