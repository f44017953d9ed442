#!/usr/bin/env bash
# PCs that leave and come back: one quits while the other two log and is
# started again; then it is replaced by a PC with an empty folder and the
# same station name, which takes the station's QSOs, its own earlier ones
# among them, before it logs. After each, every PC holds the same QSOs, none
# lost and none twice, every number keyed is the number logged, and no
# number is used twice within the rule's scope (each PC's own sequence, or
# the band's when the station shares one per band: every QSO here is on 14 MHz).
# Usage: offline_test.sh <kolvarn binary> <source dir> [PC|BAND]
source "$(dirname "$0")/rig.sh"
SERIALS=${3:-PC}
rig_init "$1" "$2"
echo "SERIALS = $SERIALS"

check_numbers() {
  local pc
  for pc in a b c; do check_keyed_is_logged "$pc"; done
  if [ "$SERIALS" = PC ]; then
    for pc in a b c; do check_station_numbers_unique "$pc"; done
  else
    check_station_numbers_unique a b c
  fi
}

rig_hub_station "SERIALS=$SERIALS"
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
check_numbers
echo "a PC off while others log, then back: every PC holds the same 9 QSOs"

# PC c replaced: an empty folder under the same name.
pc_quit c
pc_fresh_folder c
on c start_with_previous_setup DL1ABC
rig_converged 9 a b c
pc_burst c 2 4
pc_burst a 1 4
rig_converged 12 a b c
check_numbers
echo "a PC replaced with an empty folder: every PC holds the same 12 QSOs, its numbers not used again"
