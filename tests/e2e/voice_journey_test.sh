#!/usr/bin/env bash
# The voice keyer in the real program: SSB, VOICE_AUDIO on ALSA's file
# plug-in, recordings made here as WAV files whose every sample holds one
# value (so the capture tells which file played, in which order, for how long).
# F1 plays its recording and Esc cuts it short; "#" speaks the QSO's number
# from the digit recordings, and the QSO is logged with that number.
# Usage: voice_journey_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

RATE=16000
# A mono 16-bit WAV at $RATE of `ms` milliseconds, every sample `value`.
wav() {
  local file=$1 ms=$2 value=$3
  mkdir -p "$(dirname "$file")"
  perl -e 'my ($ms, $v, $rate) = @ARGV; my $n = int($rate * $ms / 1000);
    my $data = pack("s<*", ($v) x $n);
    print "RIFF", pack("V", 36 + length $data), "WAVEfmt ", pack("VvvVVvv", 16, 1, 1, $rate, $rate * 2, 2, 16),
      "data", pack("V", length $data), $data;' "$ms" "$value" "$RATE" >"$file"
}

new_contest
CAPTURE="$E2E_DIR/voice.raw"
printf 'VOICE_AUDIO = file:FILE=%s,FORMAT=raw\n' "$CAPTURE" >>"$CONTEST/kolvarn.cfg"
write_crlf "$CONTEST/Texts.lst" "F1:  CQ TEST" "F2:  #" "F3:  TU"
wav "$CONTEST/voice/F1.wav" 3000 1000
for d in 0 1 2 3 4 5 6 7 8 9; do wav "$CONTEST/voice/chars/$d.wav" 200 $((2000 + 100 * d)); done

prepare_previous_setup DL1ABC "4217 3" "001"  # 14 MHz, SSB, OPERATING, CW port NONE
start_shell
start_with_previous_setup DL1ABC

# F1 lights the sign; Esc half a second into its 3 s stops it.
keys F1
sleep 0.5
keys Escape
sleep 0.5
# The number: the call, then F2 ("#"), then the exchange, logged with F12.
type_text "K1X"
wait_for "K1X" 5
keys F2
sleep 1.5
keys Space
type_text "5"
keys F12
wait_row 20 "K1X +001 +005 " 10
keys M-x
wait_for "Do you really want to quit" 5
type_text "Y"
wait_exit 0

[ -s "$CAPTURE" ] || { echo "SKIP: ALSA's file plug-in wrote nothing here"; exit 77; }
# Runs of equal samples: "value count" per run, silence left out.
runs=$(od -An -v -t d2 -w2 "$CAPTURE" | awk '
  { v = $1 } v != prev { if (n && prev != 0) print prev, n; n = 0 } { n++; prev = v }
  END { if (n && prev != 0) print prev, n }')
f1_ms=$(awk '$1 == 1000 { n += $2 } END { printf "%d\n", n * 1000 / '$RATE' }' <<<"$runs")
[ "$f1_ms" -ge 100 ] || fail "F1 did not play (${f1_ms} ms of its recording)"
# Esc came 0.5 s in: tmux and the key wait add tens of ms, the player keeps
# at most 15 ms ahead.
[ "$f1_ms" -le 700 ] || fail "F1 went on after Esc (${f1_ms} ms of its recording)"
# Equal digits in a row make one run: a digit's recording is 200 ms.
spoken=$(awk '$1 >= 2000 && $1 < 3000 { for (i = 0; i < int($2 / ('$RATE' / 5) + 0.5); i++) printf "%d", ($1 - 2000) / 100 }' <<<"$runs")
expect_eq "$spoken" "001" "the digits spoken"
digit_ms=$(awk '$1 >= 2000 { n += $2 } END { printf "%d\n", n * 1000 / '$RATE' }' <<<"$runs")
expect_eq "$digit_ms" "600" "the digit recordings played whole, one after the other"
grep -a "K1X" "$CONTEST/DL1ABC.log" | grep -q " 001 " || fail "the QSO is not logged with the number spoken: $(grep -a K1X "$CONTEST/DL1ABC.log")"
echo "F1 played ${f1_ms} ms before Esc; spoken ${spoken}"
