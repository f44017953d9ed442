# Shared helpers for the end-to-end tests: the real kolvarn in a private tmux
# server, typed at like an operator, its screen read back with capture-pane.
# Usage in a test: source "$(dirname "$0")/lib.sh"; e2e_init "$@"
# (arguments: the kolvarn binary, the source directory).
#
# Screen coordinates in these helpers are the program's own: columns 1-80,
# rows 1-25. Colours are the PC text colours by number (0 black, 1 blue,
# 3 cyan, 4 red, 7 light grey, 14 yellow, 15 white, ...), written "fg/bg".
#
# Keys reach the program as terminal bytes, so a key that a screen reads
# (a prompt, a dialog) is only typed once that screen is shown: keys typed
# ahead can be swallowed by a start-up step that discards input, and an Esc
# followed at once by another key reads as an Alt combination.

set -euo pipefail
# Screen rows hold box-drawing characters: patterns and column counts are UTF-8.
export LC_ALL=C.UTF-8

e2e_init() {
  command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
  KOLVARN=$(readlink -f "$1")
  SRC=$(readlink -f "$2")
  E2E_SOCK="kolvarn-e2e-$$-$RANDOM"
  E2E_DIR=$(mktemp -d /tmp/kolvarn-e2e-XXXXXX)
  E2E_CONF="$SRC/tests/e2e/tmux-test.conf"
  E2E_RUNS=0
  CONTEST="$E2E_DIR/contest"
  mkdir -p "$CONTEST"
  trap e2e_cleanup EXIT
  # A test stopped by a signal still takes its tmux server and folder along.
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'exit 129' HUP
}

e2e_cleanup() {
  local status=$?
  if [ $status -ne 0 ] && [ $status -ne 77 ] && [ -n "${E2E_SOCK:-}" ]; then
    echo "---- last screen ----" >&2
    tmux -L "$E2E_SOCK" capture-pane -p -t e2e >&2 2>/dev/null || true
    echo "---------------------" >&2
  fi
  tmux -L "$E2E_SOCK" kill-server 2>/dev/null || true
  chmod -R u+w "$E2E_DIR" 2>/dev/null || true
  rm -rf "$E2E_DIR"
  exit $status
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect_eq ACTUAL EXPECTED WHAT
expect_eq() {
  [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"
}

# Milliseconds since the epoch.
now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((t / 1000))
}

# Copies the default data files into the contest folder.
copy_data() {
  cp "$SRC"/data/* "$CONTEST"/
}

# Runs a command with only stdin, stdout and stderr open. The tmux server
# outlives a test that is killed before its cleanup, and must not keep a
# descriptor the test inherited open (a lock held around the test run).
without_inherited_fds() {
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
    done
    exec "$@"
  )
}

# The platform settings of a test machine: every serial and parallel port
# points at a path that does not exist, and no audio device is opened.
write_platform_cfg() {
  cat >"$CONTEST/kolvarn.cfg" <<'EOF'
# e2e test machine: no real keying devices, no sound
COM1 = /nonexistent/kolvarn-e2e/ttyS0
COM2 = /nonexistent/kolvarn-e2e/ttyS1
COM3 = /nonexistent/kolvarn-e2e/ttyS2
COM4 = /nonexistent/kolvarn-e2e/ttyS3
LPT1 = /nonexistent/kolvarn-e2e/parport0
LPT2 = /nonexistent/kolvarn-e2e/parport1
AUDIO = none
EOF
}

# A fresh contest folder: the default data files and the platform settings.
new_contest() {
  copy_data
  write_platform_cfg
}

# A text file with CR LF line ends, one argument per line.
write_crlf() {
  local file=$1
  shift
  printf '%s\r\n' "$@" >"$file"
}

# Starts a shell in an 80x25 pane (cols, rows may be given) in the contest folder.
# LINES and COLUMNS stay out: ncurses would take them over the pane's size.
# E2E_LAUNCH (an array: "ip netns exec NAME") is what the tmux server is started
# through, E2E_ENV (NAME=value words) more environment for the pane's shell.
start_shell() {
  local cols=${1:-80} rows=${2:-25}
  without_inherited_fds "${E2E_LAUNCH[@]}" tmux -L "$E2E_SOCK" -f "$E2E_CONF" new-session -d -s e2e -x "$cols" -y "$rows" \
    "cd '$CONTEST' && exec env -u LINES -u COLUMNS ${E2E_ENV:-} LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color HISTFILE=/dev/null PS1='e2e\$ ' bash --norc --noprofile"
  tmux -L "$E2E_SOCK" set -g window-size manual 2>/dev/null || true
  wait_for 'e2e\$' 15
}

# Starts kolvarn inside the pane's shell; when it ends, the shell prints
# "kolvarn-run-N exit=STATUS", N counting the runs of this test.
start_kolvarn() {
  E2E_RUNS=$((E2E_RUNS + 1))
  keys "clear; '$KOLVARN'; echo \"kolvarn-run-$E2E_RUNS exit=\$?\"" Enter
}

# Waits until the last run has ended, and checks its exit status when given.
wait_exit() {
  local want=${1:-} what=${2:-"run $E2E_RUNS"}
  wait_for "kolvarn-run-$E2E_RUNS exit=[0-9]" 15
  local got
  got=$(screen | sed -n "s/.*kolvarn-run-$E2E_RUNS exit=\([0-9][0-9]*\).*/\1/p" | tail -1)
  [ -z "$want" ] || expect_eq "$got" "$want" "$what: exit status"
}

# Any tmux command on this test's server.
e2e_tmux() { tmux -L "$E2E_SOCK" "$@"; }

# Starts kolvarn itself as the pane's program, without a shell, in an 80x25
# pane in the contest folder: the pane's pid is the program's, for the tests
# that kill it. False when tmux refuses the session (a server still going down).
start_kolvarn_pane() {
  without_inherited_fds tmux -L "$E2E_SOCK" -f "$E2E_CONF" new-session -d -s e2e -x 80 -y 25 -c "$CONTEST" \
    "exec '$KOLVARN'"
}

# The pid of the pane's program; false when there is no pane.
pane_pid() { tmux -L "$E2E_SOCK" display-message -p -t e2e '#{pane_pid}' 2>/dev/null; }

# Ends the tmux server and with it the pane's program, and waits (up to 5 s)
# until it has gone: a new session would otherwise reach the server still
# going down, and be refused.
stop_server() {
  tmux -L "$E2E_SOCK" kill-server 2>/dev/null || return 0
  local i
  for ((i = 0; i < 250; i++)); do
    tmux -L "$E2E_SOCK" list-sessions >/dev/null 2>&1 || return 0
    sleep 0.02
  done
}

# pid_ended PID: the process has ended (a zombie not yet reaped has, too).
pid_ended() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

keys() { tmux -L "$E2E_SOCK" send-keys -t e2e "$@"; }
# Plain text, typed literally.
type_text() { tmux -L "$E2E_SOCK" send-keys -t e2e -l "$1"; }

screen() { tmux -L "$E2E_SOCK" capture-pane -p -t e2e; }
# Screen with colour escapes, for colour checks.
screen_colours() { tmux -L "$E2E_SOCK" capture-pane -p -e -N -t e2e; }
# One row (1-based) of the screen.
row() { screen | sed -n "${1}p"; }

# text_at ROW COL LEN: the characters of the screen at that place.
# Both read the frozen SNAPSHOT instead of the live screen while it is set.
text_at() {
  if [ -n "${SNAPSHOT:-}" ]; then printf '%s\n' "$SNAPSHOT" | strip_colours; else tmux -L "$E2E_SOCK" capture-pane -p -N -t e2e; fi |
    perl -CSD -e '
    my ($row, $col, $len) = @ARGV;
    while (my $l = <STDIN>) {
      next if $. != $row;
      chomp $l;
      $l .= " " x 80;
      print substr($l, $col - 1, $len);
      last;
    }' "$1" "$2" "$3"
}

# Perl shared by the colour readers: cells(LINE) reads one row of
# `capture-pane -e` output into [fg, bg, char] per cell, the colours as PC
# colour numbers, keeping the SGR state from row to row in $fg and $bg.
_CELLS_PERL='
  my @pc = (0, 4, 2, 6, 1, 5, 3, 7);          # ANSI colour order -> PC colour number
  my ($fg, $bg) = (7, 0);
  sub cells {
    my ($line) = @_;
    my @out;
    while (length $line) {
      if ($line =~ s/^\e\[([0-9;]*)m//) {
        my @p = length $1 ? split(/;/, $1) : (0);
        while (@p) {
          my $p = shift @p;
          if ($p == 0) { ($fg, $bg) = (7, 0) }
          elsif ($p >= 30 && $p <= 37) { $fg = $pc[$p - 30] }
          elsif ($p >= 90 && $p <= 97) { $fg = $pc[$p - 90] + 8 }
          elsif ($p >= 40 && $p <= 47) { $bg = $pc[$p - 40] }
          elsif ($p >= 100 && $p <= 107) { $bg = $pc[$p - 100] + 8 }
          elsif ($p == 39) { $fg = 7 }
          elsif ($p == 49) { $bg = 0 }
          elsif (($p == 38 || $p == 48) && @p >= 2 && $p[0] == 5) {
            shift @p;
            my $n = shift @p;
            my $v = $n < 8 ? $pc[$n] : $n < 16 ? $pc[$n - 8] + 8 : $n;
            if ($p == 38) { $fg = $v } else { $bg = $v }
          }
        }
        next;
      }
      if ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]//) { next }
      $line =~ s/^(.)//s;
      push @out, [$fg, $bg, $1];
    }
    return @out;
  }
'

# style_at ROW COL [LEN]: the colours "fg/bg" of the cells there; when the
# cells differ, each distinct pair in order of appearance, joined by commas.
style_at() {
  if [ -n "${SNAPSHOT:-}" ]; then printf '%s\n' "$SNAPSHOT"; else screen_colours; fi | perl -CSD -e "$_CELLS_PERL"'
    my ($row, $col, $len) = @ARGV;
    my (@seen, %seen);
    my $r = 0;
    while (my $line = <STDIN>) {
      $r++;
      chomp $line;
      my @c = cells($line);
      if ($r == $row) {
        for my $i ($col .. $col + $len - 1) {
          next unless $c[$i - 1];
          my $s = "$c[$i - 1][0]/$c[$i - 1][1]";
          push @seen, $s unless $seen{$s}++;
        }
      }
      last if $r >= $row;
    }
    print join(",", @seen), "\n";
  ' "$1" "$2" "${3:-1}"
}

# screen_cells [ROW1,COL1,ROW2,COL2 ...]: the screen as one line per row of
# "fg/bg:char" cells, each cell inside one of the given rectangles (1-based,
# corners inclusive) shown as "?". Two pictures compare cell by cell however
# tmux chose to spell the colour changes, with the parts that change by
# themselves (the clock, the rate graph) left out.
screen_cells() {
  screen_colours | perl -CSD -e "$_CELLS_PERL"'
    my @masks = map { [split /,/] } @ARGV;
    my $r = 0;
    while (my $line = <STDIN>) {
      $r++;
      chomp $line;
      my ($c, @cells) = (0);
      for my $cell (cells($line)) {
        $c++;
        my $masked = grep { $r >= $_->[0] && $r <= $_->[2] && $c >= $_->[1] && $c <= $_->[3] } @masks;
        push @cells, $masked ? "?" : "$cell->[0]/$cell->[1]:$cell->[2]";
      }
      print join(" ", @cells), "\n";
    }' "$@"
}

strip_colours() { perl -pe 's/\e\[[0-9;]*[a-zA-Z]//g'; }

# snapshot_until REGEX [timeout]: freezes the screen (text and colours) in
# SNAPSHOT as soon as it matches, for a picture shown only briefly.
snapshot_until() {
  local pattern=$1 timeout=${2:-15}
  local deadline=$(($(now_ms) + timeout * 1000))
  SNAPSHOT=
  while :; do
    local shot
    shot=$(screen_colours)
    if printf '%s\n' "$shot" | strip_colours | grep -Eq -- "$pattern"; then
      SNAPSHOT=$shot
      return 0
    fi
    [ "$(now_ms)" -lt $deadline ] || fail "timed out after ${timeout}s waiting for /$pattern/"
    sleep 0.02
  done
}

# The cursor as "COL ROW" (1-based).
cursor_at() {
  local xy
  xy=$(tmux -L "$E2E_SOCK" display-message -p -t e2e '#{cursor_x} #{cursor_y}')
  echo "$((${xy% *} + 1)) $((${xy#* } + 1))"
}

# within MS COMMAND...: runs the command until it succeeds, for at most MS
# milliseconds; false when it never did. For the tests that count failures
# instead of stopping at the first.
within() {
  local ms=$1
  shift
  local deadline=$(($(now_ms) + ms))
  until "$@"; do
    [ "$(now_ms)" -lt $deadline ] || return 1
    sleep 0.01
  done
}

# screen_shows TEXT: the screen holds TEXT (a fixed string).
screen_shows() { screen 2>/dev/null | grep -qF -- "$1"; }
# screen_matches REGEX: the screen matches the extended regular expression.
screen_matches() { screen 2>/dev/null | grep -Eq -- "$1"; }

# Waits until the screen matches an extended regular expression.
wait_for() {
  local pattern=$1 timeout=${2:-15}
  local deadline=$(($(now_ms) + timeout * 1000))
  while ! screen | grep -Eq -- "$pattern"; do
    [ "$(now_ms)" -lt $deadline ] || fail "timed out after ${timeout}s waiting for /$pattern/"
    sleep 0.05
  done
}

# Waits until the screen no longer matches.
wait_gone() {
  local pattern=$1 timeout=${2:-15}
  local deadline=$(($(now_ms) + timeout * 1000))
  while screen | grep -Eq -- "$pattern"; do
    [ "$(now_ms)" -lt $deadline ] || fail "timed out after ${timeout}s waiting for /$pattern/ to go"
    sleep 0.05
  done
}

# wait_text ROW COL TEXT [timeout]: until TEXT stands exactly at that place.
wait_text() {
  local row=$1 col=$2 text=$3 timeout=${4:-15}
  local deadline=$(($(now_ms) + timeout * 1000))
  while [ "$(text_at "$row" "$col" "${#text}")" != "$text" ]; do
    [ "$(now_ms)" -lt $deadline ] ||
      fail "timed out after ${timeout}s waiting for '$text' at column $col, row $row (it reads '$(text_at "$row" "$col" "${#text}")')"
    sleep 0.05
  done
}

# wait_row ROW REGEX [timeout]: until that row matches.
wait_row() {
  local row=$1 pattern=$2 timeout=${3:-15}
  local deadline=$(($(now_ms) + timeout * 1000))
  until screen | sed -n "${row}p" | grep -Eq -- "$pattern"; do
    [ "$(now_ms)" -lt $deadline ] || fail "timed out after ${timeout}s waiting for row $row to match /$pattern/"
    sleep 0.05
  done
}

# wait_cursor COL ROW [timeout]
wait_cursor() {
  local timeout=${3:-15}
  local deadline=$(($(now_ms) + timeout * 1000))
  while [ "$(cursor_at)" != "$1 $2" ]; do
    [ "$(now_ms)" -lt $deadline ] || fail "timed out after ${timeout}s waiting for the cursor at $1 $2 (it is at $(cursor_at))"
    sleep 0.05
  done
}

# wait_file FILE REGEX [timeout]: until a line of FILE matches.
wait_file() {
  local file=$1 pattern=$2 timeout=${3:-15}
  local deadline=$(($(now_ms) + timeout * 1000))
  until [ -f "$file" ] && tr -d '\r' <"$file" | grep -Eq -- "$pattern"; do
    [ "$(now_ms)" -lt $deadline ] || fail "timed out after ${timeout}s waiting for /$pattern/ in $(basename "$file")"
    sleep 0.05
  done
}

# expect_text ROW COL TEXT WHAT
expect_text() {
  expect_eq "$(text_at "$1" "$2" "${#3}")" "$3" "$4 (column $2, row $1)"
}

# wait_style ROW COL LEN STYLE [timeout]: until those cells have those colours.
wait_style() {
  local timeout=${5:-15}
  local deadline=$(($(now_ms) + timeout * 1000))
  while [ "$(style_at "$1" "$2" "$3")" != "$4" ]; do
    [ "$(now_ms)" -lt $deadline ] ||
      fail "timed out after ${timeout}s waiting for colours $4 at column $2, row $1 (they are $(style_at "$1" "$2" "$3"))"
    sleep 0.05
  done
}

# expect_style ROW COL LEN STYLE WHAT
expect_style() {
  expect_eq "$(style_at "$1" "$2" "$3")" "$4" "$5: colours fg/bg at column $2, row $1"
}

# The pid of the running kolvarn in this test's pane, or empty.
kolvarn_pid() {
  local pane_pid
  pane_pid=$(tmux -L "$E2E_SOCK" display-message -p -t e2e '#{pane_pid}')
  pgrep -P "$pane_pid" -x kolvarn 2>/dev/null | head -1 || true
}

# CPU time (user + system) of a process in clock ticks, from /proc/PID/stat.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat") || fail "process $1 is gone"
  stat=${stat##*) }  # the fields after the command name
  read -r -a f <<<"$stat"
  # f[0] is field 3 (state), so utime (field 14) is f[11] and stime f[12].
  echo $((f[11] + f[12]))
}

resize() { tmux -L "$E2E_SOCK" resize-window -t e2e -x "$1" -y "$2"; }

# After a run: the shell in the pane answers and its terminal is as before
# (visible cursor, canonical input with echo, signals, CR translation, output
# processing).
check_shell_restored() {
  local what=$1
  [ "$(tmux -L "$E2E_SOCK" display-message -p -t e2e '#{cursor_flag}')" = 1 ] || fail "$what: cursor left hidden"
  [ "$(tmux -L "$E2E_SOCK" display-message -p -t e2e '#{alternate_on}')" = 0 ] || fail "$what: alternate screen left on"
  keys "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo|isig|icrnl|ixon|opost)' | sort | tr '\n' ' '; echo :modes" Enter
  wait_for '^[-a-z ]*:modes$' 10  # the output line, not the typed command
  screen | grep -qxF -- "echo icanon icrnl isig ixon opost :modes" ||
    fail "$what: terminal modes not restored: $(screen | grep -F :modes | grep -v stty)"
  keys "clear; echo typed-\$((6 * 7))" Enter
  wait_for '^typed-42$' 10
}

# A contest folder whose MOLV.ini and log head allow the previous-setup
# shortcut (Ctrl+J on the station screen) for OWN_CALL, with MOLV.ini line 2
# LINE2 (band, mode, logging mode, CW port, category) and sent number SENT.
prepare_previous_setup() {
  local call=$1 line2=$2 sent=$3
  write_crlf "$CONTEST/MOLV.ini" "$call" "$line2" "$sent" "T191425"
  write_crlf "$CONTEST/$call.log" "<START-OF-HEAD>" "Contest  : KOLVARN DX CONTEST" "Station  : $call" \
    "Entry    : SOMB-MIX" "Name     : Hans" "E-mail   : hans@example.org" "Address  : Street 1" \
    "Club     :" "Equipment:" "Antennae :" "Comments :" "<END-OF-HEAD>"
}

# Starts kolvarn and takes the previous setup to the operating screen.
start_with_previous_setup() {
  local call=$1
  start_kolvarn
  wait_for 'kB free memory' 15
  keys Space
  wait_for 'CTRL\+ENTER for previous setup' 15
  keys C-j
  wait_for "$call log:" 15
  wait_row 21 '^ .{9}[0-9]{2}:[0-9]{2}:[0-9]{2} ' 15  # the clock runs: the main loop waits for keys
}

# The PC clock's date as the log writes it ("MAR.17.2001") and its time HH:MM.
clock_date() { local d; d=$(date -u +%b.%d.%Y); echo "${d^^}"; }
clock_time() { date -u +%H:%M; }

# Marks the start of a stretch of logging in OPERATING; log_text accepts QSO
# dates and times from then until it runs.
mark_clock() {
  CLOCK_DATE=$(clock_date)
  CLOCK_TIME=$(clock_time)
}

# log_text FILE: the file without its CR LF line ends (failing when a line
# lacks the CR). In QSO lines a date of the marked stretch reads {DATE} and a
# time within it {TIME}, so that expected lines can be written down; other
# dates and times stay and show up in the comparison.
log_text() {
  local file=$1
  [ -f "$file" ] || fail "$(basename "$file") does not exist"
  if [ -s "$file" ] && [ "$(grep -c $'\r$' "$file")" != "$(wc -l <"$file")" ]; then
    fail "$(basename "$file"): not every line ends in CR LF"
  fi
  [ -z "$(tail -c 1 "$file")" ] || fail "$(basename "$file"): the last line has no line end"
  tr -d '\r' <"$file" | perl -e '
    my ($d1, $t1, $d2, $t2) = @ARGV;
    sub in_run { my $t = shift; $t1 le $t2 ? ($t ge $t1 && $t le $t2) : ($t ge $t1 || $t le $t2) }
    while (my $l = <STDIN>) {
      if ($d1 ne "none" && $l =~ /^([A-Z]{3}\.\d\d\.\d{4})(  .{7}  )(\d\d:\d\d)(.*)$/s) {
        my ($d, $mid, $t, $rest) = ($1, $2, $3, $4);
        $d = "{DATE}" if $d eq $d1 || $d eq $d2;
        $t = "{TIME}" if in_run($t);
        $l = "$d$mid$t$rest";
      }
      print $l;
    }' "${CLOCK_DATE:-none}" "${CLOCK_TIME:-99:99}" "$(clock_date)" "$(clock_time)"
}

# expect_file_text ACTUAL_TEXT EXPECTED_TEXT WHAT: shows a diff on mismatch.
expect_file_text() {
  if [ "$1" != "$2" ]; then
    echo "--- $3: expected / actual ---" >&2
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$1") >&2 || true
    fail "$3 differs"
  fi
}

# Starts kolvarn as the pane's program and takes it to the station screen,
# where Ctrl+Enter takes the previous setup; false when it does not get there.
start_to_station_screen() {
  start_kolvarn_pane || return 1
  within 10000 screen_shows "kB free memory" || return 1
  keys Space
  within 10000 screen_shows "CTRL+ENTER for previous setup"
}

# A contest folder for the tests that kill the program: the default data files
# and a MOLV.ini for DL1ABC with CW port NONE.
crash_contest() {
  copy_data
  printf 'DL1ABC\r\n4117 3\r\n001\r\nT191425\r\n' >"$CONTEST/MOLV.ini"  # CW port NONE
}

# A 4500-QSO log of DL1ABC (both modes, six bands, home and foreign calls) whose
# head allows the previous-setup shortcut, on stdout. The sent numbers are
# "%03d" of the QSO number modulo 1000, or "%04d" of the QSO number itself.
# Usage: big_log <random seed> <entry category> <3|4>
big_log() {
  awk -v seed="$1" -v entry="$2" -v sent_digits="$3" 'BEGIN {
  srand(seed);
  printf "<START-OF-HEAD>\r\nContest  : KOLVARN DX CONTEST\r\nStation  : DL1ABC\r\n";
  printf "Entry    : %s\r\nName     : Hans\r\nE-mail   : hans@example.org\r\n", entry;
  printf "Address  : Street 1\r\nClub     :\r\nEquipment:\r\nAntennae :\r\nComments :\r\n";
  printf "<END-OF-HEAD>\r\n";
  dash = "---------------------------------------------------------------------------";
  printf "%s\r\nDATE        BAND MODE  UT    STATION      SENT      RCVD     DXCC  OBL  PTS\r\n%s\r\n", dash, dash;
  printf "<START-OF-LOG>\r\n";
  split("DL OK SP G JA K W UA RA RW RK F I EA", pfx, " ");
  split("1.8 3.5 7 14 21 28", bands, " ");
  split("MA SP KA NO SV TA", obl, " ");
  letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (i = 1; i <= 4500; i++) {
    p = pfx[int(rand() * 14) + 1];
    call = p int(rand() * 10);
    n = int(rand() * 3) + 1;
    for (k = 0; k < n; k++) call = call substr(letters, int(rand() * 26) + 1, 1);
    mode = rand() < 0.5 ? "CW" : "SB";
    rep = mode == "SB" ? "59  " : "599 ";
    rcvd = (substr(p, 1, 1) == "U" || substr(p, 1, 1) == "R") ? obl[int(rand() * 6) + 1] : sprintf("%03d", int(rand() * 999) + 1);
    sent = sent_digits == 3 ? sprintf("%03d", i % 1000) : sprintf("%04d", i);
    printf "MAR.17.2001  %-3s  %s  %02d:%02d  %-12s %s%-4s  %s%-4s          -\r\n", bands[int(rand() * 6) + 1], mode, int(i / 60) % 24, i % 60, call, rep, sent, rep, rcvd;
  }
}'
}

# Types a QSO into the operating screen's entry line (call, received exchange)
# and logs it with F12, without waiting.
enter_qso() {
  type_text "$1"
  keys Space
  type_text "$2"
  keys F12
}

# The same, then waits until it stands on the last row of the recent QSOs.
log_qso_shown() {
  enter_qso "$1" "$2"
  wait_row 20 "$1 +[0-9]+ +$2 " 10
}

# ---- Hamlib's dummy radio behind rigctld ----------------------------------
# A test that starts it adds stop_rigctld to its EXIT trap.
RIGCTLD_PID=
stop_rigctld() {
  if [ -n "$RIGCTLD_PID" ]; then
    kill -KILL "$RIGCTLD_PID" 2>/dev/null || true
    wait "$RIGCTLD_PID" 2>/dev/null || true
    RIGCTLD_PID=
  fi
}

# rig ARGS...: one rigctl command to the daemon.
rig() { timeout 5 rigctl -m 2 -r "127.0.0.1:$PORT" "$@" >/dev/null; }

# Starts rigctld (dummy radio) on PORT; with no PORT yet, on a free one.
start_rigctld() {
  local tries=0
  while :; do
    [ -n "${PORT:-}" ] && [ "${FIXED_PORT:-}" = 1 ] || PORT=$((20000 + RANDOM % 40000))
    rigctld -m 1 -T 127.0.0.1 -t "$PORT" >/dev/null 2>&1 &
    RIGCTLD_PID=$!
    for _ in $(seq 50); do
      rig f 2>/dev/null && return 0
      kill -0 "$RIGCTLD_PID" 2>/dev/null || break
      sleep 0.1
    done
    stop_rigctld
    tries=$((tries + 1))
    [ $tries -lt 10 ] || fail "rigctld would not start"
  done
}

# Datagrams a listener wrote to $DATAGRAMS, one hex line each.
# roots: the root element of every datagram so far, one a line.
roots() {
  python3 - "$DATAGRAMS" <<'PY'
import sys, xml.etree.ElementTree as ET
for line in open(sys.argv[1]):
    if line.strip():
        print(ET.fromstring(bytes.fromhex(line.strip())).tag)
PY
}
# wait_datagrams ROOT COUNT: until COUNT datagrams of ROOT have come (5 s at most).
wait_datagrams() {
  local root=$1 count=$2
  for _ in $(seq 50); do
    [ "$(roots | grep -cx "$root")" -ge "$count" ] && return 0
    sleep 0.1
  done
  fail "no $count x $root among: $(roots | sort | uniq -c | tr '\n' ' ')"
}
