#!/usr/bin/env bash
# A server that stops answering (SIGSTOP: its connections stay open and
# nothing comes back): the keys of every PC are drawn as fast as before, the
# PCs log on, and once it answers again every PC holds the same QSOs.
# Usage: stall_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/rig.sh"
rig_init "$@"

rig_hub_station
pc_burst a 2
rig_converged 2 a b c

# The slowest of ten keys on each PC, before and while the server is stopped.
slowest() {
  local pc=$1 worst=0 ms i
  for i in $(seq 10); do
    ms=$(pc_echo_ms "$pc")
    [ "$ms" -le $worst ] || worst=$ms
  done
  echo $worst
}
declare -A before
for pc in a b c; do before[$pc]=$(slowest "$pc"); done
rig_server_stall hub
pc_burst b 2
pc_burst c 2
for pc in a b c; do
  during=$(slowest "$pc")
  echo "$pc: slowest key ${before[$pc]} ms with the server up, $during ms with it stopped"
  [ "$during" -le $((before[$pc] * 3 + 50)) ] || fail "$pc: keys slowed from ${before[$pc]} to $during ms"
done
rig_server_resume hub
rig_converged 6 a b c
for pc in a b c; do check_keyed_is_logged "$pc"; done
echo "a server that stops answering: keys as fast, every PC holds the same 6 QSOs"
