#!/usr/bin/env bash
# Typing in a paper log after the contest (WRITELOG) in a real terminal: the
# setup skips the CW port, the date prompt comes first, and every QSO starts
# with its hand-entered time. The paper log has an hour rollover (the minutes
# go backwards) and a midnight rollover that opens the date prompt by itself.
# Usage: writelog_journey_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
new_contest
start_shell

start_kolvarn
wait_for 'kB free memory'
keys Space
wait_for 'Station:'
type_text "ok1abc"
wait_text 5 16 "OK1ABC"
keys Enter
wait_text 6 16 "OK1ABC log is not found. OK?"
keys Enter
wait_text 6 7 "Entry:"
keys Enter
wait_text 7 8 "Name:"
type_text "Jan"
keys Enter
wait_text 8 6 "E-mail:"
keys Enter
wait_text 9 5 "Address:"
type_text "Praha 1"
keys Enter
wait_cursor 16 10
keys Enter  # an empty second line ends the address
wait_text 12 5 "Logging:"
keys Down
wait_style 13 15 10 "0/7"
keys Enter
# WRITELOG has no CW port screen: the sent number comes next.
wait_text 14 5 "Sent Nr:"
expect_text 12 15 " WRITELOG" "chosen logging mode"
screen | grep -q 'CW port:' && fail "CW port screen shown in WRITELOG"
expect_text 14 16 "001" "sent number"
keys Enter

# The operating screen in WRITELOG, and the date prompt.
wait_for 'OK1ABC log:'
expect_text 7 6 "WRITELOG mode" "logging mode label"
expect_style 7 6 13 "15/1" "logging mode label"
screen | grep -q 'Rate:' && fail "rate shown in WRITELOG"
wait_text 21 57 " Date : MAR.17.2001"
expect_style 21 57 21 "15/4" "date prompt"
wait_cursor 76 21
# The month: Del keeps the dot, letters go in at positions 1-3.
keys Home DC DC DC DC
wait_text 21 65 ".17.2001    "
type_text "apr"
wait_text 21 65 "APR.17.2001"
# The year and the day. A date with a one-digit day cannot be confirmed, and a
# letter is refused in the day: the 6 typed after them still lands in the day.
keys End BSpace BSpace BSpace BSpace
wait_text 21 65 "APR.17.    "
type_text "2024"
wait_text 21 65 "APR.17.2024"
keys Left Left Left Left Left BSpace
wait_text 21 65 "APR.1.2024 "
keys Enter
type_text "x6"
wait_text 21 65 "APR.16.2024"
keys Enter

# Each entry starts in the minute with the hour of the previous QSO (12 at first).
wait_text 21 57 "                     "
expect_style 21 57 21 "1/0" "status line after the date prompt (CW)"
wait_text 21 11 "12:"
wait_cursor 14 21
# log_qso MINUTES CALL [RCVD]: types the minutes, the call and, when given,
# the received exchange (otherwise the predicted oblast), then Enter.
log_qso() {
  type_text "$1"
  wait_cursor 20 21
  type_text "$2"
  wait_text 21 20 "$2"
  keys Tab
  if [ -n "${3:-}" ]; then
    wait_cursor 38 21
    type_text "$3"
    wait_text 21 38 "$3"
  else
    wait_cursor 40 21
  fi
  keys Enter
}
log_qso 05 DL1ABC 1
wait_row 20 ' 14  CW 12:05    DL1ABC       001  001   3 DL      '
wait_text 21 11 "12:"
wait_cursor 14 21
log_qso 50 UA3AAA
wait_row 20 ' 14  CW 12:50    UA3AAA       002  MA   10 R1-6 MA '

# Minute 10 after minute 50 of the same hour: the hour moves on to 13.
wait_cursor 14 21
type_text "10"
wait_text 21 11 "13:10"
wait_cursor 20 21
type_text "SP5XX"
keys Tab
wait_cursor 38 21
type_text "33"
wait_text 21 38 "33  "
keys Enter
wait_row 20 ' 14  CW 13:10    SP5XX        003  033   3 SP      '

# Back into the hour with Backspace: 2 then 9 is refused, 2 then 3 is taken.
wait_text 21 11 "13:"
wait_cursor 14 21
keys BSpace
wait_cursor 13 21
keys BSpace BSpace
wait_cursor 11 21
type_text "29"
wait_text 21 11 "2 "
type_text "3"
wait_text 21 11 "23"
wait_cursor 14 21
log_qso 50 JA1AA 44
wait_row 20 ' 14  CW 23:50    JA1AA        004  044   5 JA      '

# Minute 10 after 23:50: hour 00, and the date prompt opens for the new day.
wait_cursor 14 21
type_text "10"
wait_text 21 57 " Date : APR.16.2024"
expect_text 21 11 "00:10" "time after midnight"
wait_cursor 76 21
keys Left Left Left Left Left BSpace
wait_text 21 65 "APR.1.2024 "
type_text "7"
wait_text 21 65 "APR.17.2024"
keys Enter
wait_cursor 20 21
type_text "UA9XYZ"
keys Tab
wait_text 21 38 "KO  "
keys Enter
wait_row 20 ' 14  CW 00:10    UA9XYZ       005  KO   10 R9-0 KO '
expect_text 8 25 "14      5    0    31   5   2" "14 MHz row"

# Quit from the time entry of the next QSO.
wait_text 21 11 "00:"
wait_cursor 14 21
keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
type_text "y"
wait_exit 0 "quit from WRITELOG"
check_shell_restored "quit from WRITELOG"

DASH75=$(printf '%.0s-' $(seq 75))
DASH40=$(printf '%.0s-' $(seq 40))
EXPECTED=$(printf '%s\n' "<START-OF-HEAD>" "Contest  : KOLVARN DX CONTEST" "Station  : OK1ABC" \
  "Entry    : SOMB-MIX" "Name     : Jan" "E-mail   : " "Address  : Praha 1" \
  "Club     :" "Equipment:" "Antennae :" "Comments :" "<END-OF-HEAD>" \
  "$DASH75" "DATE        BAND MODE  UT    STATION      SENT      RCVD     DXCC  OBL  PTS" "$DASH75" \
  "<START-OF-LOG>" \
  "APR.16.2024  14   CW  12:05  DL1ABC       599 001   599 001   DL         3" \
  "APR.16.2024  14   CW  12:50  UA3AAA       599 002   599 MA    R1-6  MA  10" \
  "APR.16.2024  14   CW  13:10  SP5XX        599 003   599 033   SP         3" \
  "APR.16.2024  14   CW  23:50  JA1AA        599 004   599 044   JA         5" \
  "APR.17.2024  14   CW  00:10  UA9XYZ       599 005   599 KO    R9-0  KO  10" \
  "<END-OF-LOG>" "" "SCORE TABLE:" "$DASH40" "Band         QSOs:   Points  DXCC  Obls" \
  "           CW    SB" "$DASH40" \
  "1.8         0     0      0      0     0" \
  "3.5         0     0      0      0     0" \
  "7           0     0      0      0     0" \
  "14          5     0     31      5     2" \
  "21          0     0      0      0     0" \
  "28          0     0      0      0     0" \
  "" "Total       5     0     31      5     2" "$DASH40" "" \
  "Total  QSOs:      5" "       Points:   31" "       Mults:     7" "" \
  "FINAL SCORE:     31 * (5 + 2) = 217" "$DASH40" "<END-OF-FILE>")
expect_file_text "$(log_text "$CONTEST/OK1ABC.log")" "$EXPECTED" "WRITELOG log"
expect_file_text "$(log_text "$CONTEST/MOLV.ini")" $'OK1ABC\n4127 3\n006\nT191425' "MOLV.ini (WRITELOG, port NONE)"

# Second start, taking the previous setup on the entry screen (the log head
# has raised the score): the log is replayed, the date prompt offers the date
# of the last QSO, year included, and the time entry its hour.
start_kolvarn
wait_for 'kB free memory'
keys Space
wait_text 5 33 "CTRL+ENTER for previous setup"
keys Enter
wait_text 6 7 "Entry:"
wait_text 6 33 "CTRL+ENTER for previous setup"
keys C-j
wait_text 21 57 " Date : APR.17.2024"
keys Enter
wait_text 21 11 "00:"
wait_cursor 14 21
row 20 | grep -q ' 14  CW 00:10    UA9XYZ       005  KO   10 R9-0 KO ' || fail "replayed QSOs: $(row 20)"
log_qso 05 DL2XYZ 22
wait_row 20 ' 14  CW 00:05    DL2XYZ       006  022   3         '
wait_file "$CONTEST/OK1ABC.log" '^APR\.17\.2024  14   CW  00:05  DL2XYZ       599 006   599 022              3$'
# Alt+Y rewrites the whole log: every line keeps its date and year.
wait_cursor 14 21
type_text "07"
wait_cursor 20 21
keys M-y
wait_text 21 33 "006 "
wait_row 20 ' 14  CW 00:10    UA9XYZ       005  KO   10 R9-0 KO '
keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
type_text "y"
wait_exit 0 "second quit from WRITELOG"
expect_file_text "$(log_text "$CONTEST/OK1ABC.log")" "$EXPECTED" "WRITELOG log after the second run"
echo "writelog journey: passed"
