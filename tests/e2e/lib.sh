# Shared helpers for the end-to-end tests: the real kolvarn in a private tmux
# server, typed at like an operator, its screen read back with capture-pane.
# Usage in a test: source "$(dirname "$0")/lib.sh"; e2e_init "$@"
# (arguments: the kolvarn binary, the source directory).

set -euo pipefail

e2e_init() {
  KOLVARN=$(readlink -f "$1")
  SRC=$(readlink -f "$2")
  E2E_SOCK="kolvarn-e2e-$$-$RANDOM"
  E2E_DIR=$(mktemp -d /tmp/kolvarn-e2e-XXXXXX)
  E2E_CONF="$SRC/../shared/tmux-test.conf"
  if [ ! -r "$E2E_CONF" ]; then
    E2E_CONF="$E2E_DIR/tmux.conf"
    printf '%s\n' 'set -s extended-keys always' 'set -s escape-time 0' \
      'set -g default-terminal tmux-256color' >"$E2E_CONF"
  fi
  CONTEST="$E2E_DIR/contest"
  mkdir -p "$CONTEST"
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  local status=$?
  if [ $status -ne 0 ] && [ -n "${E2E_SOCK:-}" ]; then
    echo "---- last screen ----" >&2
    tmux -L "$E2E_SOCK" capture-pane -p -t e2e 2>/dev/null >&2 || true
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

# Starts a shell in an 80x25 pane (cols, rows may be given) in the contest folder.
start_shell() {
  local cols=${1:-80} rows=${2:-25}
  without_inherited_fds tmux -L "$E2E_SOCK" -f "$E2E_CONF" new-session -d -s e2e -x "$cols" -y "$rows" \
    "cd '$CONTEST' && PS1='e2e\$ ' exec bash --norc --noprofile"
  tmux -L "$E2E_SOCK" set -g window-size manual 2>/dev/null || true
  wait_for 'e2e\$' 10
}

# Starts kolvarn inside the pane's shell.
start_kolvarn() {
  keys "exec_kolvarn() { '$KOLVARN'; echo \"exit=\$?\"; }; exec_kolvarn" Enter
}

keys() { tmux -L "$E2E_SOCK" send-keys -t e2e "$@"; }
# Plain text, typed literally.
type_text() { tmux -L "$E2E_SOCK" send-keys -t e2e -l "$1"; }

screen() { tmux -L "$E2E_SOCK" capture-pane -p -t e2e; }
# Screen with colour escapes, for colour checks.
screen_colours() { tmux -L "$E2E_SOCK" capture-pane -p -e -t e2e; }
# One row (1-based) of the screen.
row() { screen | sed -n "${1}p"; }

# Waits until the screen matches an extended regular expression.
wait_for() {
  local pattern=$1 timeout=${2:-10} waited=0
  while ! screen | grep -Eq -- "$pattern"; do
    sleep 0.05
    waited=$((waited + 1))
    [ $waited -ge $((timeout * 20)) ] && fail "timed out waiting for /$pattern/"
  done
  return 0
}

# Waits until the screen no longer matches.
wait_gone() {
  local pattern=$1 timeout=${2:-10} waited=0
  while screen | grep -Eq -- "$pattern"; do
    sleep 0.05
    waited=$((waited + 1))
    [ $waited -ge $((timeout * 20)) ] && fail "timed out waiting for /$pattern/ to go"
  done
  return 0
}

# The pid of the running kolvarn in this test's pane, or empty.
kolvarn_pid() {
  local pane_pid
  pane_pid=$(tmux -L "$E2E_SOCK" display-message -p -t e2e '#{pane_pid}')
  pgrep -P "$pane_pid" -x kolvarn 2>/dev/null | head -1 || true
}

resize() { tmux -L "$E2E_SOCK" resize-window -t e2e -x "$1" -y "$2"; }
