#!/usr/bin/env bash
# The sign that CW is going out, in a real terminal with port NONE and no
# sound: before F1 the screen is as always; while the message is sent the
# sender label on the status line is yellow on red; when it ends the label is
# cyan again and the screen is as before (but for the running clock). The
# keyboard sender lights its own label the same way.
# Usage: sending_sign_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
new_contest
# Where faketime is installed, the program's wall clock starts six seconds
# before a ten-minute boundary, so that the rate graph moves on while the
# message goes out, as it does in one run of seventy at the real time. The
# monotonic clock, which times the Morse, stays real.
# The library is preloaded directly: the faketime wrapper keeps a semaphore
# and shared memory named by its pid, which a killed run leaves behind and a
# later run with that pid then fails on ("sem_open: File exists").
faketime_lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -1)
if [ -n "$faketime_lib" ]; then
  printf '#!/bin/sh\nLD_PRELOAD=%q FAKETIME=%q FAKETIME_DONT_FAKE_MONOTONIC=1 exec %q "$@"\n' \
    "$faketime_lib" "@$(date -u +%F) 10:59:54" "$KOLVARN" >"$E2E_DIR/kolvarn-before-ten"
  chmod +x "$E2E_DIR/kolvarn-before-ten"
  KOLVARN="$E2E_DIR/kolvarn-before-ten"
fi
prepare_previous_setup DL1ABC "4117 3" "001"  # 14 MHz, CW, OPERATING, NONE
start_shell
start_with_previous_setup DL1ABC

# The screen with colours, less what the clock changes: the entry line's time
# (row 21, columns 11-20) and the rate graph (rows 4-11, columns 3-22), whose
# current ten-minute bar moves on at every xx:x0:00.
at_rest() { screen_cells 21,11,21,20 4,3,11,22; }

expect_text 22 55 " FuncKeys sender:" "sender label"
expect_style 22 55 17 "3/0" "sender label at rest"
before=$(at_rest)

keys F1  # TEST $ $ TEST: about 6 s at 22 WpM
wait_style 22 55 17 "14/4" 2
expect_text 22 55 " FuncKeys sender:" "sender label while sending"
wait_style 22 55 17 "3/0" 15
after=$(at_rest)
[ "$before" = "$after" ] || fail "the screen after sending differs from before: $(diff <(echo "$before") <(echo "$after"))"

# The keyboard sender: white at rest, lit while typed characters go out.
keys M-k
wait_style 22 55 17 "15/0" 5
expect_text 22 55 " KeyBoard sender:" "keyboard sender label"
type_text "TEST"
wait_style 22 55 17 "14/4" 2
wait_style 22 55 17 "15/0" 10
keys Escape
wait_style 22 55 17 "3/0" 5
expect_text 22 55 " FuncKeys sender:" "function-key sender label after the keyboard sender"

keys M-x
wait_for "Do you really want to quit" 5
type_text "Y"
wait_exit 0
echo ok
