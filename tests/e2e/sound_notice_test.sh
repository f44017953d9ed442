#!/usr/bin/env bash
# A sound device that cannot be opened is told at the start, on the screen,
# and once more after the run when the terminal is back: which device, why, and
# that the tones are silent. The run itself goes on as with AUDIO = none.
# Usage: sound_notice_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

new_contest
sed -i 's/^AUDIO = none$/AUDIO = kolvarn-no-such-pcm/' "$CONTEST/kolvarn.cfg"
# The shell's screen with wrapped lines joined: the notice is longer than a row.
joined() { e2e_tmux capture-pane -p -J -t e2e; }
start_shell
start_kolvarn
wait_for "kB free memory" 10
wait_for "\* sound device AUDIO = kolvarn-no-such-pcm cannot be opened: " 5
keys Space
wait_gone "kB free memory" 10
wait_for "Station:" 10
screen_shows "sound device" && fail "the notice stayed after the first key"
keys M-x
wait_exit 0
notice="kolvarn: sound device AUDIO = kolvarn-no-such-pcm cannot be opened: "
told=$(joined | grep -cF "$notice" || true)
expect_eq "$told" 1 "times the sound notice was told"
joined | grep -F "$notice" | grep -qE "opened: [A-Za-z].*; the sidetone and beeps are silent" ||
  fail "the notice gives no reason: $(joined | grep -F "$notice")"

# A device that is there, or none at all, is no news.
sed -i 's/^AUDIO = .*$/AUDIO = none/' "$CONTEST/kolvarn.cfg"
start_kolvarn
wait_for "kB free memory" 10
keys Space
wait_gone "kB free memory" 10
wait_for "Station:" 10
keys M-x
wait_exit 0
told=$(joined | grep -cF "sound device" || true)
expect_eq "$told" 0 "sound notices after a run with AUDIO = none"
echo ok
