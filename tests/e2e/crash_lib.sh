# Shared set-up of the tests that kill the real program (SIGKILL) in a tmux
# server of their own: the working folder, the files a start-up wants, a
# large log to replay. Sourced after bin and src are set.

# Makes the working folder (removed on exit with the tmux server) and enters it:
# reference files, MOLV.ini (DL1ABC, CW port NONE) and a tmux.conf.
# Sets work and server. Usage: crash_workdir <name>
crash_workdir() {
  work=$(mktemp -d "/tmp/kolvarn-$1-XXXXXX")
  server="kolvarn-$1-$$"
  trap crash_cleanup EXIT
  cd "$work" || exit 1
  local f
  for f in Texts.lst DXCC.lst Stns.dta; do
    [ -f "$src/data/$f" ] && cp "$src/data/$f" .
  done
  printf 'DL1ABC\r\n4117 3\r\n001\r\nT191425\r\n' >MOLV.ini  # CW port NONE
  cat >tmux.conf <<'EOF'
set -s extended-keys always
set -s escape-time 0
set -g default-terminal tmux-256color
EOF
}
crash_cleanup() {
  tmux -L "$server" kill-server 2>/dev/null
  rm -rf "$work"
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

wait_for() {  # text, timeout in tenths of a second
  local i
  for ((i = 0; i < $2; i++)); do
    tmux -L "$server" capture-pane -p 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program and takes it to the station screen; Ctrl+Enter follows.
start_to_station_screen() {
  tmux -L "$server" -f tmux.conf new-session -d -x 80 -y 25 -c "$work" "exec '$bin'" || return 1
  wait_for "kB free memory" 100 || return 1
  tmux -L "$server" send-keys Space
  wait_for "CTRL+ENTER for previous setup" 100
}
