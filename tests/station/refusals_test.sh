#!/usr/bin/env bash
# Who may join a station, and what is read from the network. A PC with wrong
# credentials and a second PC under a name already online are refused with
# a message on their screens and log on alone; the QSOs of a PC whose
# contest is of another year are skipped by the others with a notice; a
# client with one PC's credentials may not publish on another PC's subject;
# a malformed event and an oversized one on the stream are reported and
# skipped, and the logs stay as they were.
# Usage: refusals_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/rig.sh"
rig_init "$@"
[ -x "${NATS_CLIENT:-}" ] || fail "NATS_CLIENT (the tests' nats_client) is not given"

rig_host hub
rig_station_server hub hub
rig_host pcs
for pc in a b c; do
  offset=()
  [ "$pc" != c ] || offset=(--clock-offset $((366 * 86400)))  # next year's contest
  rig_station_pc "$pc" pcs "${offset[@]}" --servers hub --
done
pc_credentials a "PC1:not-the-password"
# start_waiting PC: past the previous setup to the wait for the station's
# log (its log is empty); Esc logs on without waiting.
start_waiting() {
  on "$1" start_shell
  on "$1" start_kolvarn
  on "$1" wait_for 'kB free memory' 15
  on "$1" keys Space
  on "$1" wait_for 'CTRL\+ENTER for previous setup' 15
  on "$1" keys C-j
  wait_notice "$1" "Station: taking the station's log first" 15
  on "$1" keys Escape
  on "$1" wait_row 21 '^ .{9}[0-9]{2}:[0-9]{2}:[0-9]{2} ' 15
}

rig_start b
# Wrong credentials: the server refuses them, and a logs alone.
start_waiting a
pc_burst a 1
grep -q 'Authentication Error.*PC1\|PC1.*[Aa]uthentication' "$RIG_DIR/srv-hub/server.log" ||
  fail "the server did not refuse PC1's credentials: $(grep -i auth "$RIG_DIR/srv-hub/server.log" | tail -3)"

# A second PC with the name PC2 (and PC2's credentials) while b is online:
# it logs alone, b goes on as PC2.
rig_station_pc d pcs --servers hub --
sed -i 's/^STATION_NAME = .*/STATION_NAME = PC2/' "$(pc_dir d)/kolvarn.cfg"
pc_credentials d "PC2:change-me-PC2"
start_waiting d
pc_burst d 1
on b screen_shows "refused" && fail "b was refused when d took its name"

# c logs in another year: its QSO is not b's.
rig_start c
pc_burst c 1
wait_notice b "Station: skipped event PC3-[0-9]+ is of" 10
pc_burst b 1
sleep 1
[ "$(pc_qsos b | wc -l)" = 1 ] || fail "b's log holds more than its own QSO (not a's, d's or c's): $(pc_qsos b)"

# Another PC's subject, with PC4's credentials.
creds="$RIG_DIR/pc4.cred"
(umask 077 && echo "PC4:change-me-PC4" >"$creds")
url=$(rig_server_url hub)
out=$(rig_in pcs "$NATS_CLIENT" --creds "$creds" "$url" pub kolvarn.ev.PC2 "kolvarn 1|QSO+|PC2-99|DL1ABC|2027") && 
  fail "a publish on another PC's subject was taken: $out"
expect_eq "$out" "refused: publish: Not Permitted" "a publish on another PC's subject"

# A malformed event, then one longer than any event may be, on PC4's own subject.
out=$(rig_in pcs "$NATS_CLIENT" --creds "$creds" "$url" jspub kolvarn.ev.PC4 PC4-1 $'kolvarn 1|QSO+|PC4-1|DL1ABC|\e[2J') ||
  fail "the malformed event was not stored: $out"
wait_notice b "Station: skipped an event of PC PC4" 10
big=$(printf 'kolvarn 1|QSO+|PC4-2|DL1ABC|2027|%0700d' 0)
out=$(rig_in pcs "$NATS_CLIENT" --creds "$creds" "$url" jspub kolvarn.ev.PC4 PC4-2 "$big") ||
  fail "the oversized event was not stored: $out"
wait_notice b "Station: skipped an event of PC PC4 longer" 10
on b screen | grep -q $'\e' && fail "an escape from the network reached b's screen"
pc_burst b 1 2
[ "$(pc_qsos b | wc -l)" = 2 ] || fail "b's log is not its own two QSOs: $(pc_qsos b)"
echo "refusals: credentials, a name online, another contest, another's subject, malformed and oversized events"
