#!/usr/bin/env bash
# Rig control with real Hamlib: Hamlib's dummy radio behind rigctld on a free
# 127.0.0.1 port, kolvarn set to model 2 (rigctld) in kolvarn.cfg. rigctl moves
# the VFO: 7.025 MHz CW shows 7 CW within a second and the next QSO is logged
# on 7 with 7025 kHz in the Cabrillo export; USB on 14.2 MHz gives 14 SSB; a
# frequency outside the bands keeps the band with a notice; rigctld killed
# gives the fault notice while the keys keep working; rigctld started again,
# the band follows once more. Skipped only when rigctld is not installed.
# Usage: rig_control_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v rigctld >/dev/null && command -v rigctl >/dev/null || { echo "SKIP: rigctld is not installed"; exit 77; }
EXPORT=$(dirname "$KOLVARN")/src/app/export/kolvarn-export
[ -x "$EXPORT" ] || fail "kolvarn-export not built beside $KOLVARN"

trap 'rc=$?; stop_rigctld; set +e; (exit $rc); e2e_cleanup' EXIT

new_contest
start_rigctld
FIXED_PORT=1
cat >>"$CONTEST/kolvarn.cfg" <<CFG
RIG_MODEL = 2
RIG_DEVICE = 127.0.0.1:$PORT
CFG
prepare_previous_setup DL1ABC "4117 3" "001"  # 14 MHz, CW, OPERATING, NONE
rig F 14025000 M CW 500
start_shell
start_with_previous_setup DL1ABC
wait_text 1 13 "RIG 14025.0 kHz" 5
expect_style 1 13 15 "10/0" "radio status"
expect_text 21 4 "14  CW" "band and mode with the radio on 14 CW"

# 7.025 MHz CW: within a second the entry line, the score table's current row
# and the status follow.
t0=$(now_ms)
rig F 7025000 M CW 500
wait_text 21 4 "7   CW" 5
t1=$(now_ms)
echo "7 MHz shown $((t1 - t0)) ms after rigctl"
[ $((t1 - t0)) -le 1000 ] || fail "the band followed the radio only after $((t1 - t0)) ms"
expect_style 7 29 25 "1/7" "7 MHz row of the score table is the current one"
expect_style 8 29 25 "7/1" "14 MHz row no longer the current one"
expect_text 1 13 "RIG 7025.0 kHz " "radio status"

mark_clock
type_text "ua3aaa"
wait_text 21 20 "UA3AAA"
keys Tab
wait_text 21 38 "MA  "
keys Enter
wait_row 20 'UA3AAA       001  MA'
expect_text 7 25 "7       1    0" "the QSO counted on 7 MHz"
wait_file "$CONTEST/DL1ABC.log" ' 7    CW  [0-9:]{5}  UA3AAA '
wait_file "$CONTEST/DL1ABC.frq" '^7025000 7 CW [0-9:]{5} UA3AAA$'

# USB on 14.2 MHz: 14 SSB.
rig F 14200000 M USB 2400
wait_text 21 4 "14  SB" 5
expect_text 1 13 "RIG 14200.0 kHz" "radio status"

# Outside the contest bands: the band stays, a brief notice says so.
rig F 10120000
wait_text 1 13 "RIG 10120.0 kHz" 5
expect_style 1 13 15 "14/0" "radio status outside the bands"
wait_for '10\.120 MHz is no contest' 5
expect_text 21 4 "14  SB" "band kept outside the contest bands"

# rigctld gone: one notice, the status says manual, the keys work.
stop_rigctld
wait_text 1 13 "NO RADIO: MANUAL" 5
expect_style 1 13 16 "12/0" "radio fault status"
wait_for 'Radio: ' 5
keys M-b
wait_text 21 4 "21  SB" 5
keys M-m
wait_text 21 4 "21  CW" 5

# Back again: the program picks the radio up by itself and follows it.
start_rigctld
rig F 3525000 M CW 500
wait_text 21 4 "3.5 CW" 10
expect_text 1 13 "RIG 3525.0 kHz " "radio status after the radio came back"

keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
t0=$(now_ms)
type_text "y"
wait_exit 0 "quit"
echo "quit took $(($(now_ms) - t0)) ms with the radio polled"

"$EXPORT" cabrillo "$CONTEST/DL1ABC.log" | tr -d '\r' >"$E2E_DIR/out.cbr" || fail "kolvarn-export cabrillo failed"
grep -Eq '^QSO:  7025 CW [0-9-]{10} [0-9]{4} DL1ABC +599 001 +UA3AAA +599 MA$' "$E2E_DIR/out.cbr" ||
  fail "Cabrillo QSO line: $(grep '^QSO:' "$E2E_DIR/out.cbr")"
"$EXPORT" adif "$CONTEST/DL1ABC.log" >"$E2E_DIR/out.adi" || fail "kolvarn-export adif failed"
grep -q '<BAND:3>40M <FREQ:5>7.025 <MODE:2>CW' "$E2E_DIR/out.adi" || fail "ADIF record: $(grep -a CALL "$E2E_DIR/out.adi")"
echo "rig control: ok"
