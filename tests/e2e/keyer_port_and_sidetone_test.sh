#!/usr/bin/env bash
# The keyer in the real program: kolvarn.cfg points COM1 at a device that does
# not exist, so the CW port screen's COM1 gives the notice with the path and
# the reason and the run goes on as with NONE; the sidetone goes to ALSA's file
# plug-in, so the capture shows that F1 sounds and that Esc silences it at once
# instead of at the end of the message. No real port is ever opened.
# Usage: keyer_port_and_sidetone_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

copy_data
printf 'DL1ABC\r\n4111 3\r\n001\r\nT191425\r\n' >"$CONTEST/MOLV.ini"  # 14 MHz CW, OPERATING, COM1
printf '%s\r\n' '<START-OF-HEAD>' 'Contest  : KOLVARN DX CONTEST' 'Station  : DL1ABC' \
  'Entry    : A-MIX' 'Name     : Hans' 'E-mail   : hans@example.org' 'Address  : Street 1' \
  'Club     :' 'Equipment:' 'Antennae :' 'Comments :' '<END-OF-HEAD>' '<START-OF-LOG>' \
  >"$CONTEST/DL1ABC.log"
TONE="$E2E_DIR/tone.raw"
printf 'COM1 = /nonexistent/kolvarn-tty\nAUDIO = file:FILE=%s,FORMAT=raw\n' "$TONE" >"$CONTEST/kolvarn.cfg"

start_shell
start_kolvarn
wait_for "kB free memory" 10
keys Space
wait_for "CTRL\+ENTER for previous setup" 10
keys C-j
wait_for "CW port COM1 cannot be opened" 10
screen | grep -qF "/nonexistent/kolvarn-tty" || fail "the notice does not name the device"
screen | grep -qF "cannot open: No such" || fail "the notice does not give the reason"
screen | grep -qF "as with port NONE" || fail "the notice does not say keying is off"
keys Space
wait_for "DL1ABC log:" 10

# The notice's error tone is in the capture too: a silence of more than a
# second (but less than the 3 s after which the sound thread stops writing)
# sets it apart from the sidetone.
sleep 1.5
# F1 is "TEST $ $ TEST": about 6 s at 22 WpM. Esc 0.5 s into it.
keys F1
sleep 0.5
keys Escape
sleep 1.5
# The operating screen still answers: a call typed after the stop lands in the call field.
type_text "K1X"
wait_for "K1X" 5
keys M-x
wait_for "Do you really want to quit" 5
type_text "Y"
wait_for "exit=0" 15

[ -s "$TONE" ] || { echo "SKIP: ALSA's file plug-in wrote nothing here"; exit 77; }
# The sidetone: from the first sound after the last silence of a second or
# more to the last non-silent sample (48 kHz, 16-bit mono).
span_ms=$(od -An -v -t d2 -w2 "$TONE" | awk '
  $1 != 0 { if (first == "" || NR - last > 48000) first = NR; last = NR }
  END { if (first == "") print -1; else printf "%d\n", (last - first) * 1000 / 48000 }')
[ "$span_ms" -ge 100 ] || fail "F1 made no sidetone (sound span ${span_ms} ms)"
# Esc came 0.5 s after F1; tmux, the terminal's key wait and the audio delay add
# some tens of ms; finishing even the character under way would add up to
# half a second, and the whole message would sound for seconds.
[ "$span_ms" -le 700 ] || fail "the sidetone went on after Esc (sound span ${span_ms} ms)"
echo "sidetone sounded for ${span_ms} ms"
