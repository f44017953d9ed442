#!/usr/bin/env bash
# Who may join a station, and what is read from the network. A PC with wrong
# credentials and a second PC under a name already online are refused with
# a message on their screens, which ends their wait for the station's log
# and stays until a key, and log on alone; a PC that comes back to its name
# taken meanwhile by another is refused as it comes back; the QSOs of a PC whose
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
# start_refused PC WHY: past the previous setup to the wait for the station's
# log (its log is empty), which the refusal ends: the entry line is there
# without a key, and the refusal (WHY, a regular expression) is still shown
# over it a while later.
start_refused() {
  on "$1" start_shell
  on "$1" start_kolvarn
  on "$1" wait_for 'kB free memory' 15
  on "$1" keys Space
  on "$1" wait_for 'CTRL\+ENTER for previous setup' 15
  on "$1" keys C-j
  on "$1" wait_row 21 '^ .{9}[0-9]{2}:[0-9]{2}:[0-9]{2} ' 15
  wait_notice "$1" "Station: refused: $2" 10
  sleep 2
  wait_notice "$1" "Station: refused: $2" 1
}

rig_start b
# Wrong credentials: the server refuses them, and a logs alone.
start_refused a "wrong credentials for PC1 at\.\.\."
pc_burst a 1
grep -q 'Authentication Error.*PC1\|PC1.*[Aa]uthentication' "$RIG_DIR/srv-hub/server.log" ||
  fail "the server did not refuse PC1's credentials: $(grep -i auth "$RIG_DIR/srv-hub/server.log" | tail -3)"

# A second PC with the name PC2 (and PC2's credentials) while b is online:
# it logs alone, b goes on as PC2.
rig_station_pc d pcs --servers hub --
sed -i 's/^STATION_NAME = .*/STATION_NAME = PC2/' "$(pc_dir d)/kolvarn.cfg"
pc_credentials d "PC2:change-me-PC2"
start_refused d "another PC is online as PC2"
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

# b away (its host cut off from the server) while e starts under b's name
# PC2 and takes it; once b is back it is refused, and e logs on as PC2.
if ! rig_can_fault; then
  echo "rig: no network namespaces: a PC away and back is not tried"
  exit 0
fi
rig_host late
rig_station_pc e late --servers hub --
sed -i 's/^STATION_NAME = .*/STATION_NAME = PC2/' "$(pc_dir e)/kolvarn.cfg"
pc_credentials e "PC2:change-me-PC2"
rig_partition pcs hub
wait_notice b "Station: no server answers" 15
rig_start e
# e's link has connected (the server lists it) and asked for the name in vain.
deadline=$(($(now_ms) + 15000))
until rig_monitor hub connz | tr -d '\n' | grep -Eq "\"ip\": \"${RIG_IP[late]}\"[^}]*\"name\": \"kolvarn PC2\""; do
  [ "$(now_ms)" -lt $deadline ] || fail "e did not connect to the server"
  sleep 0.2
done
sleep 2
rig_heal
wait_notice b "Station: refused: another PC is online as PC2" 20
pc_burst e 1
pc_burst b 1 3
[ "$(pc_qsos b | wc -l)" = 3 ] || fail "b's log is not its own three QSOs: $(pc_qsos b)"
echo "a PC back to its name taken meanwhile by another: refused as it comes back"
