#!/usr/bin/env bash
# PCs that leave and come back: one quits while the other two log and is
# started again; then it is replaced by a PC with an empty folder and the
# same station name, which takes the station's QSOs, its own earlier ones
# among them, before it logs. After each, every PC holds the same QSOs, none
# lost and none twice, and every number keyed is the number logged.
# Usage: offline_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/rig.sh"
rig_init "$@"

rig_hub_station
pc_burst c 3
rig_converged 3 a b c

# PC c is off while a and b log, then back.
pc_quit c
pc_burst a 3 &
burst=$!
pc_burst b 3
wait $burst || fail "PC a's burst failed"
on c start_with_previous_setup DL1ABC
rig_converged 9 a b c
for pc in a b c; do check_keyed_is_logged "$pc"; done
echo "a PC off while others log, then back: every PC holds the same 9 QSOs"

# PC c replaced: an empty folder under the same name.
pc_quit c
pc_fresh_folder c
on c start_with_previous_setup DL1ABC
rig_converged 9 a b c
pc_burst c 2 4
pc_burst a 1 4
rig_converged 12 a b c
for pc in a b; do check_keyed_is_logged "$pc"; done
echo "a PC replaced with an empty folder: every PC holds the same 12 QSOs"
