#!/usr/bin/env bash
# CW in OPERATING with port NONE, in a real terminal: the ZOTA style, F1 while
# typing ahead, Esc stopping a message, ENTER running a CQ contact (call and
# number, then TU and logging), and auto-CQ stopped by typing a call, during
# the message and during the pause. Whether a message is still going out shows
# in how the keys are served: while it is sent the keyboard feeds the entry
# line and ignores other keys such as Alt+H, and only the dispatcher opens the
# help panel.
# Usage: cw_journey_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
new_contest
prepare_previous_setup DL1ABC "4117 3" "001"  # 14 MHz, CW, OPERATING, NONE
start_shell
start_with_previous_setup DL1ABC
expect_text 22 55 " FuncKeys sender: 22 WpM" "speed from MOLV.ini"
expect_text 25 70 "BRIK" "initial ENTER style"

# help_opens SECONDS: presses Alt+H until the help panel is shown; keys read
# while a message goes out are dropped, so this only succeeds once sending ended.
help_opens() {
  local deadline=$(($(now_ms) + $1 * 1000))
  while [ "$(text_at 1 56 7)" != "PgUp ↑ " ]; do
    [ "$(now_ms)" -lt $deadline ] || return 1
    keys M-h
    for _ in $(seq 10); do [ "$(text_at 1 56 7)" = "PgUp ↑ " ] && break; sleep 0.05; done
  done
}
close_help() {
  keys M-h
  wait_text 1 68 "Alt+H = Help"
}

# Ctrl+Ins: the ZOTA style, in search-and-pounce.
keys C-Insert
wait_text 25 70 "ZOTA"
expect_style 25 70 4 "15/0" "ZOTA label"
expect_text 24 67 "Search" "search-and-pounce label"
expect_style 24 67 6 "7/0" "search-and-pounce label"
expect_text 24 75 "F11" "F11 label"

# F1 calls CQ ("TEST $ $ TEST", 7.6 s at 22 WpM): CQ mode, and while it goes
# out Alt+H is ignored and a typed letter lands in the call field.
keys F1
wait_text 24 67 "  CQ  "
expect_style 24 67 6 "15/0" "CQ label"
keys M-h
type_text "d"
wait_text 21 20 "D "
[ "$(text_at 1 56 7)" = "PgUp ↑ " ] && fail "Alt+H acted while F1 was sending"
# Esc stops it at once: the dispatcher serves keys again long before the
# message would have ended.
t0=$(now_ms)
keys Escape
help_opens 4 || fail "the F1 message did not stop on Esc"
echo "F1 stopped by Esc, keys served again after $(($(now_ms) - t0)) ms"
close_help
expect_text 21 20 "D " "call typed while sending"
keys Escape  # in the entry line, Esc empties the call field
wait_text 21 20 "  "

# Thirteen steps faster: 48 WpM, 18 ms dots.
keys Up Up Up Up Up Up Up Up Up Up Up Up Up
wait_text 22 73 "48 WpM"

# ENTER in CQ mode: the call sends message 15 ("@ 5NN #", 130 dots) and then
# moves to the received field; the number sends message 11 ("TU $", 94 dots)
# and then logs.
mark_clock
type_text "ok1ab"
wait_text 21 20 "OK1AB"
t0=$(now_ms)
keys Enter
wait_cursor 38 21
t1=$(now_ms)
[ $((t1 - t0)) -ge 2000 ] || fail "ENTER moved to the received field after $((t1 - t0)) ms, before message 15 could have been sent"
type_text "7"
wait_text 21 38 "7   "
t1=$(now_ms)
keys Enter
wait_file "$CONTEST/DL1ABC.log" 'OK1AB'
t2=$(now_ms)
[ $((t2 - t1)) -ge 1500 ] || fail "the second ENTER logged after $((t2 - t1)) ms, before message 11 could have been sent"
echo "message 15 took $((t1 - t0)) ms, message 11 and logging $((t2 - t1)) ms"
wait_row 20 'OK1AB        001  007   3 OK'
expect_text 21 33 "002 " "sent number after the QSO"
expect_text 24 67 "  CQ  " "CQ mode stays after logging"

# Auto-CQ (F10, "TEST $ $"): the first letter of a reply ends it and stands in
# the call field; once "AUTO" is cyan again, the dispatcher serves the keys.
keys F10
wait_text 24 59 "AUTO"
wait_style 24 59 4 "15/0"
type_text "s"
wait_text 21 20 "S "
wait_style 24 59 4 "3/0"
help_opens 2 || fail "auto-CQ went on after a letter was typed during its message"
close_help
type_text "p7aa"
wait_text 21 20 "SP7AA"
keys Escape
wait_text 21 20 "     "

# The same in the pause after the message (3.2 s at 48 WpM, then 3 s pause).
keys F10
wait_style 24 59 4 "15/0"
sleep 4.2
[ "$(style_at 24 59 4)" = "15/0" ] || fail "auto-CQ ended by itself"
type_text "o"
wait_text 21 20 "O "
wait_style 24 59 4 "3/0"
help_opens 2 || fail "auto-CQ went on after a letter was typed during its pause"
close_help
type_text "k2zz"
wait_text 21 20 "OK2ZZ"
keys Tab
wait_cursor 38 21
type_text "9"
wait_text 21 38 "9   "
keys F12  # logs without sending
wait_row 20 'OK2ZZ        002  009   3      '

keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
type_text "y"
wait_exit 0 "quit after CW"
check_shell_restored "quit after CW"
expect_file_text "$(log_text "$CONTEST/DL1ABC.log" | sed -n '/^<START-OF-LOG>/,/^<END-OF-LOG>/p')" \
  "$(printf '%s\n' "<START-OF-LOG>" \
    "{DATE}  14   CW  {TIME}  OK1AB        599 001   599 007   OK         3" \
    "{DATE}  14   CW  {TIME}  OK2ZZ        599 002   599 009              3" "<END-OF-LOG>")" "CW log"
# The speed step (1) and the other keyer settings are kept in MOLV.ini.
expect_file_text "$(log_text "$CONTEST/MOLV.ini")" $'DL1ABC\n4117 3\n003\nT19 125' "MOLV.ini after CW"
echo "cw journey: passed"
