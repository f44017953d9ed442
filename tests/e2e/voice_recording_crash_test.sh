#!/usr/bin/env bash
# A program that dies while it records a voice message leaves the old
# recording as it was. The real program records slot F1 (Alt+T, F1, R) from a
# capture device that keeps giving a tone (ALSA's file plug-in reading a long
# raw file, defined in an .asoundrc under a HOME of the test's own) and is
# ended while the level meter shows it: by SIGKILL, and by SIGTERM and SIGHUP,
# which it handles (terminal restored, status 128 + signal). After each end
# voice/F1.wav is byte for byte the old file and nothing else is in voice/;
# the next start plays the old F1 whole. A temporary file such as a kill in
# the middle of a keep would leave is not played, and the next keep replaces it.
# Last, kills aimed inside a keep never leave a torn recording.
# Usage: voice_recording_crash_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

RATE=16000
HOME_DIR="$E2E_DIR/home"
MIC="$E2E_DIR/mic.raw"
PLAYED="$E2E_DIR/played.raw"
mkdir -p "$HOME_DIR"
# 20 s of a square wave at +-12000 (36 of the meter's 100): longer than any round.
perl -e 'print pack("s<*", (12000) x 20, (-12000) x 20) for 1 .. 8000' >"$MIC"
cat >"$HOME_DIR/.asoundrc" <<EOF
pcm.kolvarn_voice {
  type file
  slave.pcm null
  file "$PLAYED"
  infile "$MIC"
  format "raw"
}
EOF
E2E_ENV="HOME=$HOME_DIR"

new_contest
printf 'VOICE_AUDIO = kolvarn_voice\n' >>"$CONTEST/kolvarn.cfg"
write_crlf "$CONTEST/Texts.lst" "F1:  CQ TEST" "F2:  5NN" "F3:  TU"
# The old recording: one second, every sample 1000 (no other sound here has it).
mkdir -p "$CONTEST/voice"
perl -e 'my $n = '$RATE'; my $data = pack("s<*", (1000) x $n);
  print "RIFF", pack("V", 36 + length $data), "WAVEfmt ", pack("VvvVVvv", 16, 1, 1, $n, $n * 2, 2, 16),
    "data", pack("V", length $data), $data;' >"$CONTEST/voice/F1.wav"
cp "$CONTEST/voice/F1.wav" "$E2E_DIR/F1.old"

prepare_previous_setup DL1ABC "4217 3" "001"  # 14 MHz, SSB, OPERATING, CW port NONE
start_shell

# Starts the program and records F1 until the meter shows the microphone's tone.
record_f1() {
  start_with_previous_setup DL1ABC
  keys M-t
  wait_for "Voice: F1-F10" 5
  keys F1
  wait_for "F1: voice/F1.wav" 5
  type_text "R"
  wait_for "REC F1" 5
  wait_for '█{8}·{12}' 5  # 36 of 100: 8 of the meter's 20 cells
}

# The old recording and nothing beside it.
check_old_recording() {
  local what=$1
  cmp -s "$CONTEST/voice/F1.wav" "$E2E_DIR/F1.old" || fail "$what: voice/F1.wav is not the old recording"
  local others
  others=$(find "$CONTEST/voice" -mindepth 1 ! -name F1.wav)
  [ -z "$others" ] || fail "$what: left behind: $others"
  [ -z "$(find "$CONTEST" -maxdepth 1 -name '*.tmp')" ] || fail "$what: left a temporary file: $(find "$CONTEST" -name '*.tmp')"
}

for sig in KILL TERM HUP; do
  record_f1
  pid=$(kolvarn_pid)
  [ -n "$pid" ] || fail "SIG$sig: kolvarn is not running"
  kill -s "$sig" "$pid"
  wait_exit $((128 + $(kill -l "$sig"))) "SIG$sig while recording"
  check_old_recording "SIG$sig while recording"
  if [ "$sig" = KILL ]; then
    # Nothing can restore the terminal after SIGKILL: the shell's own reset.
    keys "stty sane; tput rmcup; clear" Enter
  else
    check_shell_restored "SIG$sig while recording"
  fi
done

# A temporary file beside the recording, as a kill in the middle of a keep
# would leave it: the next start plays the old F1 whole, and not that file.
printf 'RIFF-half-written' >"$CONTEST/voice/F1.wav.tmp"
start_with_previous_setup DL1ABC
keys F1
sleep 1.5
[ -s "$PLAYED" ] || { echo "SKIP: ALSA's file plug-in wrote nothing here"; exit 77; }
played=$(od -An -v -t d2 -w2 "$PLAYED" | awk '$1 == 1000 { n++ } END { print n + 0 }')
expect_eq "$played" "$RATE" "samples of the old F1 played at the next start"
# The next keep takes the temporary name over and leaves the new recording.
keys M-t
wait_for "Voice: F1-F10" 5
keys F1
wait_for "F1: voice/F1.wav" 5
type_text "R"
wait_for '█{8}·{12}' 5
sleep 0.5
keys Enter
wait_for "F1 kept" 5
keys Escape
wait_gone "F1 kept" 5
[ ! -e "$CONTEST/voice/F1.wav.tmp" ] || fail "the keep left the temporary file"
new=$(od -An -v -t d2 -w2 -j 44 "$CONTEST/voice/F1.wav" | awk '$1 == 12000 || $1 == -12000 { n++ } END { print n + 0 }')
[ "$new" -gt $((RATE / 10)) ] || fail "the kept recording does not hold the microphone's tone ($new samples)"
keys M-x
wait_for "Do you really want to quit" 5
type_text "Y"
wait_exit 0

# A WAV file whose data chunk is as long as its header says: not torn.
whole_wav() {
  perl -e 'local $/; my $b = <STDIN>; exit 1 unless substr($b, 0, 4) eq "RIFF" && substr($b, 8, 4) eq "WAVE";
    my $at = 12;
    while ($at + 8 <= length $b) {
      my ($id, $size) = unpack("a4 V", substr($b, $at, 8));
      exit($at + 8 + $size == length $b ? 0 : 1) if $id eq "data";
      $at += 8 + $size + ($size & 1);
    }
    exit 1;' <"$1"
}

# Killed in the middle of a keep, aimed at the moment its temporary file
# appears (odd rounds) or the moment the new recording takes the name (even
# rounds): voice/F1.wav is the earlier recording or the new one, whole either way.
hits=0
for round in 1 2 3 4; do
  record_f1
  sleep 0.3
  pid=$(kolvarn_pid)
  [ -n "$pid" ] || fail "keep $round: kolvarn is not running"
  touch "$E2E_DIR/before-keep"
  keys Enter
  for ((spin = 0; spin < 500000; spin++)); do
    if ((round % 2)); then
      [ -e "$CONTEST/voice/F1.wav.tmp" ] && break
    else
      [ "$CONTEST/voice/F1.wav" -nt "$E2E_DIR/before-keep" ] && break
    fi
  done
  kill -KILL "$pid"
  ((round % 2)) && [ -e "$CONTEST/voice/F1.wav.tmp" ] && hits=$((hits + 1))
  wait_exit 137 "SIGKILL in keep $round"
  keys "stty sane; tput rmcup; clear" Enter
  whole_wav "$CONTEST/voice/F1.wav" || fail "keep $round: voice/F1.wav is torn ($(stat -c %s "$CONTEST/voice/F1.wav") bytes)"
done
echo "SIGKILL, SIGTERM and SIGHUP while recording left voice/F1.wav whole; the next start played it;" \
  "$hits of 2 kills aimed inside a keep left its temporary file; no kill tore a recording"
