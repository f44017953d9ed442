#!/usr/bin/env bash
# A station operated as a team: a hub nats-server and three real kolvarn
# binaries, each in a namespace of its own on the rig's bridge and each
# following a radio of its own (Hamlib's dummy radio behind rigctld), typed
# at through tmux; what one operator does is read off the other PCs' screens.
#  - C's clock is 90 s ahead (libfaketime): A and B name it, C its own.
#  - A's radio moves to 20 m: within 2 s the station panels of B and C have it.
#  - A runs (CQ) on 20 CW; C switches to 20 CW by key and is told A runs
#    there; B, with one signal per band, is refused the same key.
#  - A talks to all (B and C show it, with the sender and their time), then
#    to B alone (C never shows it, not in its history either).
#  - A broadcasts its QSOs and radio (UDP_BROADCAST to the bridge's broadcast
#    address); a listener on a host of its own parses every datagram with
#    python3's XML parser and checks them, field by field, against A's log:
#    one contactinfo per QSO, a contactreplace for an edit, a contactdelete
#    for a delete, a RadioInfo once the radio moved.
# Usage: team_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/rig.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: the team run needs network namespaces (root)"; exit 77; }
command -v rigctld >/dev/null && command -v rigctl >/dev/null || { echo "SKIP: rigctld is not installed"; exit 77; }
ls /usr/lib/*/faketime/libfaketimeMT.so.1 >/dev/null 2>&1 || { echo "SKIP: libfaketime is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
RIG_TIMEOUT=${RIG_TIMEOUT:-90}
rig_init "$@"
rig_can_fault || { echo "SKIP: the team run needs network namespaces (root)"; exit 77; }

rig_host hub
rig_station_server hub hub

# The station's other tools listen on a host of their own: every datagram
# that reaches port 12060 there, one line of hex each, in arrival order.
rig_host tools
DATAGRAMS="$RIG_DIR/datagrams"
: >"$DATAGRAMS"
rig_exec tools python3 -u -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("", 12060))
open(sys.argv[1] + ".ready", "w").close()
with open(sys.argv[1], "a") as out:
    while True:
        out.write(s.recv(65536).hex() + "\n")
        out.flush()
' "$DATAGRAMS" >"$RIG_DIR/listener.log" 2>&1 &
RIG_PIDS+=($!)
rig_note pid $!

# What the PCs say to each other, heard on the hub as a fourth client would
# (the shipped user PC4): "SUBJECT PAYLOAD" a line, in arrival order.
SAID="$RIG_DIR/said"
: >"$SAID"
rig_exec tools python3 -u -c '
import socket, sys
s = socket.create_connection((sys.argv[1], int(sys.argv[2])))
f = s.makefile("rb")
f.readline()
s.sendall(b"CONNECT {\"verbose\":false,\"user\":\"PC4\",\"pass\":\"change-me-PC4\"}\r\nSUB kolvarn.say.> 1\r\n")
with open(sys.argv[3], "a") as out:
    while True:
        line = f.readline()
        if not line:
            break
        if line.startswith(b"PING"):
            s.sendall(b"PONG\r\n")
        elif line.startswith(b"MSG"):
            data = f.read(int(line.split()[-1]) + 2)[:-2]
            out.write(line.split()[1].decode() + " " + data.decode(errors="replace") + "\n")
            out.flush()
' "${RIG_IP[hub]}" "${SRV_PORT[hub]}" "$SAID" >"$RIG_DIR/said.log" 2>&1 &
RIG_PIDS+=($!)
rig_note pid $!

# wait_said SUBJECT PATTERN [timeout]: until a message on SUBJECT matching
# PATTERN (an extended regular expression) was heard on the hub.
wait_said() {
  local subject=$1 pattern=$2 timeout=${3:-5}
  local deadline=$(($(now_ms) + timeout * 1000))
  until awk -v s="$subject" '$1 == s { $1 = ""; print substr($0, 2) }' "$SAID" | grep -Eq -- "$pattern"; do
    [ "$(now_ms)" -lt $deadline ] || fail "nothing like /$pattern/ on $subject within ${timeout}s: $(tail -n 3 "$SAID")"
    sleep 0.05
  done
}

for pc in a b c; do
  rig_host "$pc"
  opts=()
  [ "$pc" != c ] || opts=(--clock-offset 90)
  settings=("OPERATOR=${pc^^}1OP")
  [ "$pc" != a ] || settings+=("UDP_BROADCAST=10.99.0.255")
  [ "$pc" != b ] || settings+=("ONE_SIGNAL_PER_BAND=YES")
  rig_station_pc "$pc" "$pc" "${opts[@]}" --servers hub -- "${settings[@]}"
  rig_rigctld "$pc"
  rig_radio "$pc" F 7012000 M CW 500
done
for _ in $(seq 50); do [ -e "$DATAGRAMS.ready" ] && break; sleep 0.1; done
[ -e "$DATAGRAMS.ready" ] || fail "the listener did not start: $(cat "$RIG_DIR/listener.log")"
for pc in a b c; do rig_start "$pc"; done
for pc in a b c; do on "$pc" wait_text 1 13 "RIG 7012.0 kHz" 5; done

# ---- one clock -----------------------------------------------------------------
# C started last, its clock 90 s ahead: A and B name it, C names its own.
for pc in a b; do wait_notice "$pc" "Station: clock of PC3 is (89|90|91) s off" 5; done
wait_notice c "Station: this PC's clock is (89|90|91) s off the others" 5

# ---- who is where --------------------------------------------------------------
# B and C show the station panel (Alt+P); A's radio goes to 20 m: within 2 s
# both panels have A there, at its frequency.
panel_row() { echo "PC1 +A1OP +[0-9]+s +$1 CW +$2 +$3 +0/0"; }
for pc in b c; do
  on "$pc" keys M-p
  wait_notice "$pc" "$(panel_row 7 7012 'S&P')" 5
done
t0=$(now_ms)
rig_radio a F 14025000
for pc in b c; do wait_notice "$pc" "$(panel_row 14 14025 'S&P')" 2; done
echo "A's band change was on the panels of B and C after $(($(now_ms) - t0)) ms"
on a wait_text 21 4 "14  CW" 5

# ---- who runs where ----------------------------------------------------------
# A calls CQ on 20 (the ZOTA style, Alt+C: CQ / Search), as the panels show.
on a keys C-Insert
on a wait_text 25 70 "ZOTA" 5
on a keys M-c
on a wait_text 24 67 "  CQ  " 5
wait_said kolvarn.say.PC1.status '\|ST\|PC1\|A1OP\|4\|1\|14025000\|1\|' 3
for pc in b c; do wait_notice "$pc" "$(panel_row 14 14025 RUN)" 2; done
# C, still on 40, switches to 20 by key: it is told that A runs there. B
# refuses one signal per band: its band key leaves it on 40, with that notice.
for pc in c b; do
  on "$pc" keys M-b
  wait_notice "$pc" "Station: PC1 already runs on 14 CW" 3
done
on c wait_text 21 4 "14  CW" 3
sleep 0.3
on b expect_text 21 4 "7   CW" "B's band after the refused key"

# ---- talk --------------------------------------------------------------------
# talk_at PC HH:MM HH:MM TEXT: the PC shows TEXT from PC1 at its own time
# (either minute: the message may cross one).
talk_at() {
  wait_notice "$1" "($2|$3) PC1: $4" 3
}
# talk TEXT: A's operator sends it (Alt+G, the text, Enter).
talk() {
  on a keys M-g
  on a wait_for " To ALL:" 3
  on a type_text "$1"
  on a keys Enter
}
times=("$(date -u +%H:%M)" "$(date -u -d '+1 minute' +%H:%M)")
ahead=("$(date -u -d '+90 seconds' +%H:%M)" "$(date -u -d '+150 seconds' +%H:%M)")
talk "QRV on 40 in 5 min"
talk_at b "${times[@]}" "QRV on 40 in 5 min"
talk_at c "${ahead[@]}" "QRV on 40 in 5 min"
# One to B alone: B shows it, C never does, not even in its history (Alt+R).
talk "PC2: K3LR calling you on 20"
talk_at b "${times[@]}" "K3LR calling you on 20"
sleep 0.5
on c keys M-r
on c wait_for "PC1>ALL: QRV on 40 in 5 min" 3
on c screen_shows "K3LR" && fail "C got the message to B alone: $(on c screen)"
on c keys Space
on c wait_gone "PC1>ALL" 3

# ---- broadcasts ----------------------------------------------------------------
wait_datagrams RadioInfo 1
pc_qso a DL7AA 123
pc_qso a OK1BB 045
wait_datagrams contactinfo 2
# The last QSO's received number edited in the log editor...
on a keys M-e
on a wait_for 'OK1BB' 5
sleep 0.3
on a keys BSpace BSpace BSpace BSpace
on a type_text "046"
on a keys Enter
wait_datagrams contactreplace 1
# ...and the first QSO logged again, then deleted with Alt+Y.
pc_qso a SP9CC 077
wait_datagrams contactinfo 3
on a keys M-y
wait_datagrams contactdelete 1
rig_radio a F 21030500
wait_datagrams RadioInfo 2
on a wait_text 21 4 "21  CW" 5

# Every datagram against A's log: the QSOs it holds, each by its call.
log=$(tr -d '\r' <"$(pc_dir a)/DL1ABC.log" | awk '/^[A-Z][A-Z][A-Z]\.[0-9][0-9]\.[0-9][0-9][0-9][0-9] /')
python3 - "$DATAGRAMS" "$log" <<'PY' || fail "the datagrams do not match A's QSOs"
import re, sys, xml.etree.ElementTree as ET
log_lines = sys.argv[2].splitlines()
docs = [ET.fromstring(bytes.fromhex(l.strip())) for l in open(sys.argv[1]) if l.strip()]
problems = []
def check(what, got, want):
    if got != want:
        problems.append(f"{what}: got {got!r}, expected {want!r}")
def fields(d):
    return {c.tag: (c.text or "") for c in d}
# A log line: DATE BAND MODE TIME CALL SNT SNTNR RCV RCVNR ...
logged = {}
for line in log_lines:
    w = line.split()
    logged[w[4]] = {"band": w[1], "mode": w[2], "time": w[3], "snt": w[5], "sntnr": w[6], "rcv": w[7], "rcvnr": w[8]}
contacts = [d for d in docs if d.tag != "RadioInfo"]
check("contact datagrams", [(d.tag, fields(d).get("call")) for d in contacts],
      [("contactinfo", "DL7AA"), ("contactinfo", "OK1BB"), ("contactreplace", "OK1BB"),
       ("contactinfo", "SP9CC"), ("contactdelete", "SP9CC")])
check("calls in A's log", sorted(logged), ["DL7AA", "OK1BB"])
ids = {}
for d in contacts:
    f = fields(d)
    call = f.get("call")
    ids.setdefault(call, set()).add(f.get("ID"))
    if d.tag == "contactdelete":
        continue
    q = logged.get(call)
    if d.tag == "contactinfo" and call == "SP9CC":  # deleted from the log since: as typed
        q = {"band": "14", "mode": "CW", "snt": "599", "sntnr": "003", "rcv": "599", "rcvnr": "077"}
    if call == "OK1BB" and d.tag == "contactinfo":  # before the edit
        q = dict(q, rcvnr="045")
    for name, want in [("contestname", "KOLVARN-DX"), ("mycall", "DL1ABC"), ("operator", "A1OP"),
                       ("band", q["band"]), ("mode", q["mode"]), ("snt", q["snt"]), ("rcv", q["rcv"]),
                       ("sntnr", str(int(q["sntnr"]))), ("rcvnr", str(int(q["rcvnr"]))),
                       ("rxfreq", "1402500"), ("txfreq", "1402500"), ("IsRunQSO", "True")]:
        check(f"{d.tag} {call} {name}", f.get(name), want)
    stamp = f.get("timestamp", "")
    if "time" in q and not stamp.endswith(" " + q["time"] + ":00"):
        problems.append(f"{d.tag} {call} timestamp {stamp!r} against the log's {q['time']}")
    if not re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:00", stamp):
        problems.append(f"{d.tag} {call} timestamp {stamp!r}")
    check(f"{d.tag} {call} NetBiosName", bool(f.get("NetBiosName")), True)
for call, seen in ids.items():
    check(f"ids of {call}", len(seen), 1)
check("distinct ids", len(set().union(*ids.values())), 3)
radios = [fields(d) for d in docs if d.tag == "RadioInfo"]
check("last radio", (radios[-1].get("Freq"), radios[-1].get("TXFreq"), radios[-1].get("Mode"), radios[-1].get("OpCall")),
      ("2103050", "2103050", "CW", "A1OP"))
check("radio before the QSOs", any(r.get("Freq") == "1402500" for r in radios), True)
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "team: clocks, panels, occupancy, talk, broadcasts ($(wc -l <"$DATAGRAMS") datagrams) checked against the log"
