#!/usr/bin/env bash
# An operator's contest in a real terminal, in two runs of the program.
# First start in a fresh contest folder without MOLV.ini: title, memory check,
# greeting, every setup screen, "Sent Nr:", the operating screen; five QSOs (a
# home-country station with its predicted oblast, a foreign station with a
# serial number, a dupe, an SSB QSO after Alt+M, a QSO after a band change);
# quit with Alt+X and Y. Second start with the previous setup (Ctrl+Enter): the
# log is replayed, the .bak holds the first log, the sent number continues; a
# QSO edited with Alt+E, the last one deleted with Alt+Y, quit; the log is
# rescored. Both runs check the screens, the log file and MOLV.ini.
# Usage: contest_journey_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
new_contest
start_shell

DASH75=$(printf '%.0s-' $(seq 75))
DASH40=$(printf '%.0s-' $(seq 40))
HEAD=$(printf '%s\n' "<START-OF-HEAD>" "Contest  : KOLVARN DX CONTEST" "Station  : DL1ABC" \
  "Entry    : SOMB-MIX" "Name     : J"$'\x81'"rgen" "E-mail   : hans@example.org" "Address  : Stra"$'\xe1'"e 1" \
  "Address  : 12345 Town" "Club     :" "Equipment:" "Antennae :" "Comments :" "<END-OF-HEAD>" \
  "$DASH75" "DATE        BAND MODE  UT    STATION      SENT      RCVD     DXCC  OBL  PTS" "$DASH75" \
  "<START-OF-LOG>")
# score_table "BAND-ROW-14" "BAND-ROW-21" "TOTAL-ROW" QSOS POINTS MULTS FINAL
score_table() {
  printf '%s\n' "<END-OF-LOG>" "" "SCORE TABLE:" "$DASH40" "Band         QSOs:   Points  DXCC  Obls" \
    "           CW    SB" "$DASH40" \
    "1.8         0     0      0      0     0" \
    "3.5         0     0      0      0     0" \
    "7           0     0      0      0     0" \
    "$1" "$2" \
    "28          0     0      0      0     0" \
    "" "$3" "$DASH40" "" "$4" "$5" "$6" "" "$7" "$DASH40" "<END-OF-FILE>"
}

# ---- First start -------------------------------------------------------------
start_kolvarn
wait_for 'KOLVARN DX CONTEST'
expect_text 1 1 "████████████  KOLVARN DX CONTEST" "title row 1"
expect_style 1 1 32 "15/0" "title row 1"
expect_text 2 1 "████████████   TORVEK  software" "title row 2"
expect_style 2 1 31 "9/0" "title row 2"
expect_style 3 1 12 "12/0" "title row 3"

wait_for 'kB free memory'
row 10 | grep -Eq '^ {31}[0-9]+ kB free memory$' || fail "memory line: $(row 10)"
row 11 | grep -Eq '^ {28}for more than [0-9]*00 QSOs!$' || fail "capacity line: $(row 11)"
expect_text 12 39 "OK ?" "memory prompt"
expect_text 13 31 "Any key to continue" "memory prompt"
expect_text 14 31 'or  "Alt+X" to EXIT' "memory prompt"
keys Space

# Greeting and station screen (no MOLV.ini: no previous-setup hint).
wait_for 'Station:'
expect_text 22 53 "GOOD LUCK IN THE CONTEST !" "greeting"
expect_text 24 54 '"MOLV" Contest Committee' "greeting"
expect_style 22 53 26 "15/0" "greeting"
expect_text 5 5 "Station:" "station label"
expect_style 5 5 8 "7/0" "station label"
expect_style 5 15 14 "0/7" "station field"
screen | grep -q 'CTRL+ENTER' && fail "previous setup offered without MOLV.ini"
type_text "dl1abc"
wait_text 5 16 "DL1ABC"
keys Enter
wait_text 6 16 "DL1ABC log is not found. OK?"
keys Enter

# Entry category: a pick list that wraps at both ends.
wait_text 6 7 "Entry:"
expect_text 7 8 "↑ ↓" "entry hint"
expect_text 20 16 "SWL" "last category"
expect_style 8 15 10 "0/7" "SOMB-MIX, the initial category, highlighted"
expect_style 6 15 9 "7/0" "SOMB-CW not highlighted"
keys Up Up Up  # Up from SOMB-CW goes to SWL
wait_style 20 15 5 "0/7"
expect_style 8 15 10 "7/0" "SOMB-MIX no longer highlighted"
keys Down Down Down  # Down from SWL goes to SOMB-CW
wait_style 8 15 10 "0/7"
keys Enter
wait_text 7 8 "Name:"
expect_text 6 15 " SOMB-MIX" "chosen category"
expect_style 6 16 8 "15/0" "chosen category"
[ -z "$(text_at 8 15 13 | tr -d ' ')" ] || fail "category list not erased: $(row 8)"

# National letters, typed as UTF-8, are kept in the code page (437: ü is
# 0x81, ß 0xE1) in the log head and shown as the letters.
type_text "Jürgen"
keys Enter
wait_text 8 6 "E-mail:"
expect_text 7 15 " Jürgen" "name"
type_text "hans@example.org"
keys Enter
wait_text 9 5 "Address:"
type_text "Straße 1"
keys Enter
wait_cursor 16 10
type_text "12345 Town"
keys Enter
wait_cursor 16 11
keys Enter

wait_text 12 5 "Logging:"
expect_text 12 15 " OPERATING" "logging modes"
expect_text 13 15 " WRITELOG" "logging modes"
expect_style 12 15 10 "0/7" "OPERATING highlighted"
expect_text 9 15 " Straße 1" "address line 1"
expect_text 10 15 " 12345 Town" "address line 2"
keys Enter

wait_text 13 5 "CW port:"
for p in COM1 COM2 COM3 COM4 LPT1 LPT2 NONE; do screen | grep -q " $p" || fail "CW port list lacks $p"; done
expect_text 19 16 "NONE" "last port"
expect_style 13 15 5 "0/7" "COM1 highlighted"
keys Up  # Up from COM1 goes to NONE
wait_style 19 15 5 "0/7"
keys Enter

wait_text 14 5 "Sent Nr:"
expect_text 13 15 " NONE" "chosen port"
expect_text 14 16 "001" "sent number of a foreign station"
expect_style 14 15 6 "0/7" "sent number field"
keys Enter

# ---- The operating screen -------------------------------------------------------
wait_for 'DL1ABC log:'
wait_row 21 '^ .{9}[0-9]{2}:[0-9]{2}:[0-9]{2} '
expect_text 1 30 "KOLVARN DX CONTEST" "contest name"
expect_style 1 30 18 "3/0" "contest name"
expect_text 1 68 "Alt+H = HELP" "help hint"
expect_text 2 14 " 0.0 QSOs" "QSOs per multiplier"
expect_text 3 15 "per Mult" "QSOs per multiplier"
expect_text 4 3 "Rate:   0 QSOs/Hour" "rate"
expect_text 3 25 "Band    QSOs:   Pts  DXCC Obl" "score header"
expect_text 11 24 "TOTAL    0    0     0   0   0" "totals"
expect_style 8 29 25 "1/7" "current band row (14 MHz)"
expect_style 7 29 25 "7/1" "other band row"
expect_text 12 7 " DL1ABC log: " "log frame title"
expect_text 13 4 "Mc  Md  UT      Station      Sent Rec Pts DXCC Obl" "log header"
expect_text 21 3 " 14  CW " "entry line: band and mode"
expect_text 21 33 "001 " "entry line: sent number"
expect_style 21 3 51 "1/7" "entry line"
expect_text 21 55 ' Ctrl+C for "needed mult:' "status hint"
expect_style 21 55 25 "11/0" "status hint"
expect_text 22 55 " FuncKeys sender: 22 WpM" "sender label and speed"
expect_text 24 10 "TEST│ NR │ TU │ DE" "function-key bar"
expect_text 25 70 "BRIK" "ENTER style"
expect_style 25 70 4 "15/0" "ENTER style"
wait_cursor 20 21

mark_clock
# 1. A home-country station: Tab fills the predicted oblast; Enter logs (BRIK).
type_text "ua3aaa"
wait_text 21 20 "UA3AAA"
keys Tab
wait_text 21 38 "MA  "
expect_text 19 55 "Needed MULT on:" "needed multipliers"
expect_text 20 55 "1.8  3.5  7  14  21  28" "needed multipliers"
expect_style 19 55 15 "10/1" "needed multipliers"
keys Enter
wait_row 20 'UA3AAA       001  MA   10 R1-6 MA'
expect_text 21 33 "002 " "sent number after the first QSO"
expect_text 8 25 "14      1    0    10   1   1" "14 MHz after the first QSO"

# A call without a digit does not log: "CALL?"; Ctrl+W empties the entry line
# without stepping the sent number.
type_text "abc"
wait_text 21 20 "ABC"
keys Tab
wait_cursor 38 21
type_text "5"
wait_text 21 38 "5   "
keys Enter
wait_text 21 47 "CALL?"
expect_style 21 47 5 "4/7" "CALL?"
keys C-w
wait_text 21 20 "   "
expect_text 21 44 "          " "DUPE area after Ctrl+W"
expect_text 21 38 "    " "received field after Ctrl+W"
expect_text 21 33 "002 " "sent number after Ctrl+W"
wait_cursor 20 21

# 2. A foreign station sending a serial number: 5 is logged as 005.
type_text "ja1xyz"
wait_text 21 20 "JA1XYZ"
keys Tab
wait_cursor 38 21
type_text "5"
wait_text 21 38 "5   "
keys Enter
wait_row 20 'JA1XYZ       002  005   5 JA      '

# 3. The same station again. "UA3" lists the worked and known calls that
# contain it, in table order (Stns.dta merged with the QSOs), two columns of
# 17; the one worked on this band and mode in light red.
type_text "ua3"
wait_text 2 56 "UA3A      "
CHECKS=$(tr -s ' \r\n' '\n\n\n' <"$SRC/data/Stns.dta" | perl -e '
  my %c = map { chomp; ($_ => 1) } grep { /\S/ } <STDIN>;
  $c{"UA3AAA"} = 1;
  my @t = grep { my $i = index($_, "UA3"); $i >= 0 && $i <= 8 } sort map { sprintf "%-10.10s", $_ } keys %c;
  for my $r (0 .. 16) { printf "%-14s%-11s\n", $t[$r] // "", $t[$r + 17] // "" }')
SHOWN=$(for r in $(seq 2 18); do text_at "$r" 56 25; echo; done)
expect_file_text "$SHOWN" "$CHECKS" "partial-check list for UA3"
expect_text 3 56 "UA3AAA" "worked call in the partial-check list"
expect_style 3 56 10 "12/1" "worked call in the partial-check list"
expect_style 2 56 10 "7/1" "known call in the partial-check list"
type_text "aaa"
wait_text 21 44 " DUPE "
expect_style 21 44 6 "14/4" "DUPE"
expect_text 19 55 " Mc  MD  UT   Sent Rcvd" "dupe details"
row 20 | grep -Eq '│ 14  CW [0-9]{2}:[0-9]{2} 001  MA *$' || fail "dupe details: $(row 20)"
expect_style 20 56 20 "15/1" "dupe details"
expect_text 2 56 "UA3AAA" "partial-check list"
expect_style 2 56 6 "12/1" "worked call in the partial-check list"
keys Tab
wait_text 21 38 "MA  "
keys Enter
wait_row 20 'UA3AAA       003  MA    -         '
expect_text 8 25 "14      3    0    15   2   1" "a dupe counts as a QSO, scores nothing"

# The help panel: three pages, the ENTER-style lines in red, then hidden again.
keys M-h
wait_text 1 56 "PgUp ↑           PgDwn ↓"
expect_style 1 56 25 "14/0" "help header"
expect_text 2 55 " Alt+A   Set AUTO-CQ delay" "help page 1"
expect_text 3 55 " Alt+B/V Bands ↑↓" "help page 1"
expect_style 2 55 26 "0/7" "help lines"
keys NPage
wait_text 2 55 " Alt+0   Edit sending \"0\""
expect_text 16 55 " Ctrl+Ins   ZOTA/BRIK" "help page 2"
expect_style 16 55 21 "4/7" "ENTER-style help lines"
expect_style 17 55 24 "4/7" "ENTER-style help lines"
expect_style 15 55 21 "0/7" "other help lines"
keys NPage
wait_text 2 55 " Shift+Tab  Set CQ/S&P"
expect_text 9 55 "  ↑ ↓     CW speed  ↑↓" "help page 3"
expect_text 18 55 "         or STOP Sending" "help page 3"
expect_style 16 55 21 "0/7" "no red lines on page 3"
keys PPage PPage
wait_text 2 55 " Alt+A   Set AUTO-CQ delay"
keys M-h
wait_text 1 68 "Alt+H = Help"
wait_text 2 55 "                          "

# 4. SSB after Alt+M: the function-key bar goes, the report becomes 59.
keys M-m
wait_text 21 8 "SB"
wait_gone 'TEST│ NR'
type_text "ok1xx"
wait_text 21 20 "OK1XX"
keys Tab
wait_cursor 38 21
type_text "12"
wait_text 21 38 "12  "
keys Enter
wait_row 20 ' 14  SB [0-9]{2}:[0-9]{2}    OK1XX        004  012   3 OK      '

# 5. A band change with Alt+B: 21 MHz, a new DXCC and oblast multiplier.
keys M-b
wait_text 21 4 "21 "
expect_style 9 29 25 "1/7" "current band row (21 MHz)"
type_text "ua9abc"
wait_text 21 20 "UA9ABC"
keys Tab
wait_text 21 38 "CB  "
keys Enter
wait_row 20 ' 21  SB [0-9]{2}:[0-9]{2}    UA9ABC       005  CB   10 R9-0 CB '
expect_text 8 25 "14      3    1    18   3   1" "14 MHz row"
expect_text 9 25 "21      0    1    10   1   1" "21 MHz row"
expect_text 11 24 "TOTAL    3    2    28   4   2" "totals"
expect_text 2 14 " 0.8 QSOs" "QSOs per multiplier: 5 QSOs, 6 multipliers"
expect_text 21 33 "006 " "sent number after five QSOs"

QSOS1=$(printf '%s\n' \
  "{DATE}  14   CW  {TIME}  UA3AAA       599 001   599 MA    R1-6  MA  10" \
  "{DATE}  14   CW  {TIME}  JA1XYZ       599 002   599 005   JA         5" \
  "{DATE}  14   CW  {TIME}  UA3AAA       599 003   599 MA               -" \
  "{DATE}  14   SB  {TIME}  OK1XX        59  004   59  012   OK         3" \
  "{DATE}  21   SB  {TIME}  UA9ABC       59  005   59  CB    R9-0  CB  10")
expect_file_text "$(log_text "$CONTEST/DL1ABC.log")" "$HEAD"$'\n'"$QSOS1" "log after five QSOs"
[ ! -e "$CONTEST/MOLV.ini" ] || fail "MOLV.ini written before the quit"

# Quit: N declines and restores the frame line, Alt+X and Y end the run.
keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
expect_style 22 9 39 "15/4" "quit question"
type_text "n"
wait_text 22 9 "$(printf '%.0s─' $(seq 45))┘"
keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
type_text "y"
# The farewell, typed at a random place in rows 1-20 and columns 1-40 of a
# black screen, and the closing message below it; shown for half a second.
snapshot_until 'Writing contest results\.\.\.'
expect_text 21 31 "Writing contest results..." "closing message"
expect_style 21 31 26 "7/0" "closing message"
farewell=$(printf '%s\n' "$SNAPSHOT" | strip_colours | perl -CSD -ne \
  'my $i = index($_, "GOOD LUCK IN THE CONTEST !"); if ($i >= 0) { print "$. ", $i + 1, "\n"; exit }')
[ -n "$farewell" ] || fail "no farewell on the closing screen"
read -r frow fcol <<<"$farewell"
[ "$frow" -ge 1 ] && [ "$frow" -le 20 ] && [ "$fcol" -ge 1 ] && [ "$fcol" -le 40 ] ||
  fail "farewell at column $fcol, row $frow"
expect_style "$frow" "$fcol" 26 "11/0" "farewell"
expect_style 10 41 40 "11/0" "closing screen"
SNAPSHOT=
wait_exit 0 "quit with Alt+X and Y"
check_shell_restored "quit with Alt+X and Y"

END1=$(score_table \
  "14          3     1     18      3     1" \
  "21          0     1     10      1     1" \
  "Total       3     2     28      4     2" \
  "Total  QSOs:      5" "       Points:   28" "       Mults:     6" "FINAL SCORE:     28 * (4 + 2) = 168")
expect_file_text "$(log_text "$CONTEST/DL1ABC.log")" "$HEAD"$'\n'"$QSOS1"$'\n'"$END1" "log after the quit"
expect_file_text "$(log_text "$CONTEST/MOLV.ini")" $'DL1ABC\n5217 3\n006\nT191425' "MOLV.ini after the quit"
cp "$CONTEST/DL1ABC.log" "$E2E_DIR/first.log"

# ---- Second start with the previous setup ------------------------------------------
start_kolvarn
wait_for 'kB free memory'
keys Space
wait_text 5 33 "CTRL+ENTER for previous setup"
expect_text 5 15 " DL1ABC" "station from MOLV.ini"
keys C-Enter
wait_for 'DL1ABC log:'
wait_row 21 '^ .{9}[0-9]{2}:[0-9]{2}:[0-9]{2} '
screen | grep -q 'Sent Nr:' && fail "Sent Nr: asked although the previous setup was taken"
cmp -s "$CONTEST/DL1ABC.bak" "$E2E_DIR/first.log" || fail "DL1ABC.bak is not the log of the first run"
expect_file_text "$(log_text "$CONTEST/DL1ABC.log")" "$HEAD"$'\n'"$QSOS1" "replayed log"
expect_text 21 3 " 21  SB " "band and mode of the last QSO"
expect_text 21 33 "006 " "sent number continues"
expect_text 11 24 "TOTAL    3    2    28   4   2" "totals after the replay"
row 16 | grep -q "UA3AAA       001  MA   10 R1-6 MA" || fail "recent QSOs after the replay: $(row 16)"
row 20 | grep -q 'UA9ABC       005  CB   10 R9-0 CB' || fail "recent QSOs after the replay: $(row 20)"

# Alt+E: the dupe becomes UA3BBB; closing the editor rewrites and rescores the log.
keys M-e
wait_cursor 42 20
expect_style 14 3 51 "0/7" "log editor rows"
keys Up Up
wait_cursor 42 18
keys Home
wait_cursor 4 18
for _ in $(seq 19); do keys Right; done
wait_cursor 23 18
keys DC DC DC
type_text "bbb"
wait_text 18 20 "UA3BBB"
keys Enter
wait_row 18 'UA3BBB       003  MA   10         '
expect_style 18 4 50 "7/1" "recent QSOs after the editor"
expect_text 8 25 "14      3    1    28   3   1" "14 MHz after the edit"
expect_text 11 24 "TOTAL    3    2    38   4   2" "totals after the edit"
QSOS2=$(printf '%s\n' \
  "{DATE}  14   CW  {TIME}  UA3AAA       599 001   599 MA    R1-6  MA  10" \
  "{DATE}  14   CW  {TIME}  JA1XYZ       599 002   599 005   JA         5" \
  "{DATE}  14   CW  {TIME}  UA3BBB       599 003   599 MA              10" \
  "{DATE}  14   SB  {TIME}  OK1XX        59  004   59  012   OK         3")
expect_file_text "$(log_text "$CONTEST/DL1ABC.log")" "$HEAD"$'\n'"$QSOS2"$'\n'"{DATE}  21   SB  {TIME}  UA9ABC       59  005   59  CB    R9-0  CB  10" \
  "log after the edit"

# Alt+Y: the last QSO goes, with its points and multipliers; the number steps back.
keys M-y
wait_text 21 33 "005 "
wait_row 20 'OK1XX        004  012   3 OK'
expect_text 9 25 "21      0    0     0   0   0" "21 MHz after deleting its only QSO"
expect_text 11 24 "TOTAL    3    1    28   3   1" "totals after the deletion"
expect_file_text "$(log_text "$CONTEST/DL1ABC.log")" "$HEAD"$'\n'"$QSOS2" "log after Alt+Y"

keys M-x
wait_text 22 9 "   Do you really want to quit?  (Y/N)"
type_text "Y"
wait_exit 0 "second quit"
check_shell_restored "second quit"
END2=$(score_table \
  "14          3     1     28      3     1" \
  "21          0     0      0      0     0" \
  "Total       3     1     28      3     1" \
  "Total  QSOs:      4" "       Points:   28" "       Mults:     4" "FINAL SCORE:     28 * (3 + 1) = 112")
expect_file_text "$(log_text "$CONTEST/DL1ABC.log")" "$HEAD"$'\n'"$QSOS2"$'\n'"$END2" "log after the second quit"
expect_file_text "$(log_text "$CONTEST/MOLV.ini")" $'DL1ABC\n5217 3\n005\nT191425' "MOLV.ini after the second quit"
echo "contest journey: passed"
