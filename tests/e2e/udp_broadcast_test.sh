#!/usr/bin/env bash
# QSO and radio broadcasts from the real program: kolvarn.cfg names a UDP
# listener on a free 127.0.0.1 port, Hamlib's dummy radio sits behind rigctld.
# A QSO logged, edited in the log editor and deleted with Alt+Y gives one
# contactinfo, one contactreplace and one contactdelete under one ID, and a
# VFO moved gives a RadioInfo; python3's XML parser reads every datagram and
# each field is checked. Skipped when python3 or rigctld is not installed.
# Usage: udp_broadcast_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
command -v rigctld >/dev/null && command -v rigctl >/dev/null || { echo "SKIP: rigctld is not installed"; exit 77; }

LISTENER_PID=
stop_helpers() {
  stop_rigctld
  if [ -n "$LISTENER_PID" ]; then
    kill -KILL "$LISTENER_PID" 2>/dev/null || true
    wait "$LISTENER_PID" 2>/dev/null || true
    LISTENER_PID=
  fi
}
trap 'rc=$?; stop_helpers; set +e; (exit $rc); e2e_cleanup' EXIT

# The listener: every datagram as one line of hex, in arrival order.
DATAGRAMS="$E2E_DIR/datagrams"
: >"$DATAGRAMS"
python3 -u - "$DATAGRAMS" "$E2E_DIR/listen-port" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
open(sys.argv[2] + ".tmp", "w").write(str(s.getsockname()[1]))
import os; os.rename(sys.argv[2] + ".tmp", sys.argv[2])
with open(sys.argv[1], "a") as out:
    while True:
        data = s.recv(65536)
        out.write(data.hex() + "\n")
        out.flush()
PY
LISTENER_PID=$!
for _ in $(seq 50); do [ -s "$E2E_DIR/listen-port" ] && break; sleep 0.1; done
LISTEN_PORT=$(cat "$E2E_DIR/listen-port") || fail "the listener did not start"

new_contest
start_rigctld
cat >>"$CONTEST/kolvarn.cfg" <<CFG
RIG_MODEL = 2
RIG_DEVICE = 127.0.0.1:$PORT
UDP_BROADCAST = 127.0.0.1:$LISTEN_PORT
OPERATOR = ua3xyz
CFG
prepare_previous_setup DL1ABC "4117 3" "001"  # 14 MHz, CW, OPERATING, NONE
rig F 14025370 M CW 500
start_shell
start_with_previous_setup DL1ABC
wait_text 1 13 "RIG 14025.3 kHz" 5
wait_datagrams RadioInfo 1

mark_clock
type_text "ja1aa"
wait_text 21 20 "JA1AA"
keys Tab
type_text "123"
keys Enter
wait_row 20 'JA1AA        001  123'
wait_datagrams contactinfo 1

keys M-e
wait_for 'Rewriting|JA1AA' 5
sleep 0.3
keys BSpace BSpace BSpace BSpace
type_text "009"
keys Enter
wait_datagrams contactreplace 1
wait_row 20 'JA1AA        001  009'

keys M-y
wait_datagrams contactdelete 1

rig F 7012340 M CW 500
wait_text 21 4 "7   CW" 5
for _ in $(seq 50); do
  grep -q "$(printf '<Freq>701234</Freq>' | od -An -tx1 | tr -d ' \n')" "$DATAGRAMS" && break
  sleep 0.1
done

keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
type_text "y"
wait_exit 0 "quit"

# Every datagram, field by field.
HOST=$(hostname)
python3 - "$DATAGRAMS" "$HOST" "$CLOCK_DATE" <<'PY' || fail "the datagrams do not read as expected"
import re, sys, xml.etree.ElementTree as ET
docs = [ET.fromstring(bytes.fromhex(l.strip())) for l in open(sys.argv[1]) if l.strip()]
host = sys.argv[2]
problems = []
def check(what, got, want):
    if got != want:
        problems.append(f"{what}: got {got!r}, expected {want!r}")
def fields(d):
    return {c.tag: (c.text or "") for c in d}
contacts = [d for d in docs if d.tag != "RadioInfo"]
check("contact datagrams", [d.tag for d in contacts], ["contactinfo", "contactreplace", "contactdelete"])
ids = set()
for d in contacts[:2]:
    f = fields(d)
    for name, want in [("contestname", "KOLVARN-DX"), ("call", "JA1AA"), ("mycall", "DL1ABC"),
                       ("operator", "UA3XYZ"), ("band", "14"), ("rxfreq", "1402537"), ("txfreq", "1402537"),
                       ("mode", "CW"), ("snt", "599"), ("rcv", "599"), ("sntnr", "1"),
                       ("rcvnr", "123" if d.tag == "contactinfo" else "9"), ("NetBiosName", host)]:
        check(f"{d.tag} {name}", f.get(name), want)
    if not re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:00", f.get("timestamp", "")):
        problems.append(f"{d.tag} timestamp {f.get('timestamp')!r}")
    ids.add(f.get("ID"))
f = fields(contacts[2])
check("contactdelete call", f.get("call"), "JA1AA")
ids.add(f.get("ID"))
check("one ID for the QSO", len(ids), 1)
if not all(i and re.fullmatch(r"[0-9a-f]{32}", i) for i in ids):
    problems.append(f"IDs {ids}")
radios = [fields(d) for d in docs if d.tag == "RadioInfo"]
check("first radio", (radios[0].get("Freq"), radios[0].get("Mode")), ("1402537", "CW"))
check("last radio", (radios[-1].get("Freq"), radios[-1].get("TXFreq"), radios[-1].get("OpCall")),
      ("701234", "701234", "UA3XYZ"))
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "udp broadcast: ok ($(wc -l <"$DATAGRAMS") datagrams)"
