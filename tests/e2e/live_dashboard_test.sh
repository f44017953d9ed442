#!/usr/bin/env bash
# The live dashboard of the real program in headless Chromium. Without
# DASHBOARD in kolvarn.cfg the program has one thread and one socket fewer than
# with it (the server's). kolvarn runs in tmux, the page is opened and QSOs are
# logged with the program's keys while 200 idle connections and a slowloris
# client hold the server; each QSO reaches the open page within its refresh
# time and each call is echoed at once (live_dashboard.mjs). The screenshot is
# kept in the build tree (artefacts/live-dashboard.png). Skipped when
# Chromium, node or playwright-core (from the npm registry) is missing, except
# under CI.
# Usage: live_dashboard_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
BUILD=$(dirname "$KOLVARN")
NPM_DIR="$BUILD/dashboard-npm"
ARTEFACTS="$BUILD/artefacts"
REFRESH_MS=${REFRESH_MS:-5000}

unavailable() {
  [ -z "${CI:-}" ] || fail "$1 (CI must run the dashboard test)"
  echo "SKIP: $1"
  exit 77
}
command -v chromium >/dev/null || unavailable "chromium is not installed (scripts/install-deps.sh --test)"
command -v node >/dev/null && command -v npm >/dev/null || unavailable "node/npm are not installed"
# The report's browser test pins playwright-core; the same pin, in a folder of
# this test's own, as the two may run at once.
if ! cmp -s "$SRC/tests/report/package-lock.json" "$NPM_DIR/package-lock.json" ||
   [ ! -f "$NPM_DIR/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$NPM_DIR"
  cp "$SRC/tests/report/package.json" "$SRC/tests/report/package-lock.json" "$NPM_DIR/"
  (cd "$NPM_DIR" && npm ci --silent --no-audit --no-fund --ignore-scripts >/dev/null 2>&1) ||
    unavailable "cannot install playwright-core from the npm registry"
fi
mkdir -p "$ARTEFACTS"

# The program's threads, and whether it holds a socket.
threads() { ls "/proc/$(kolvarn_pid)/task" | wc -l; }
sockets() { find "/proc/$(kolvarn_pid)/fd" -lname 'socket:*' 2>/dev/null | wc -l; }
quit() {
  keys M-x
  wait_for 'Y/N' 5
  keys y
  wait_exit 0
}

new_contest
prepare_previous_setup DL1ABC "4117 3" "001"  # 14 MHz, CW, OPERATING, NONE
start_shell
# Without the setting no thread is started for it and nothing listens: the
# run with it has one thread and one socket more (libraries hold a socket or
# two of their own either way).
start_with_previous_setup DL1ABC
THREADS_WITHOUT=$(threads)
SOCKETS_WITHOUT=$(sockets)
quit

# A port nobody listens on now.
PORT=$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });')
echo "DASHBOARD = $PORT" >>"$CONTEST/kolvarn.cfg"
start_with_previous_setup DL1ABC
expect_eq "$(threads)" $((THREADS_WITHOUT + 1)) "threads with DASHBOARD (the server's one)"
expect_eq "$(sockets)" $((SOCKETS_WITHOUT + 1)) "sockets with DASHBOARD (the listening one)"

# The node script sits beside the test, playwright-core in the build tree:
# ES modules find packages from the script's folder only, so it runs from a copy.
cp "$SRC/tests/e2e/live_dashboard.mjs" "$NPM_DIR/live_dashboard.mjs"
node "$NPM_DIR/live_dashboard.mjs" "http://127.0.0.1:$PORT/" "$E2E_SOCK" "$ARTEFACTS/live-dashboard.png" "$REFRESH_MS" ||
  fail "the live page did not follow the log"
[ -s "$ARTEFACTS/live-dashboard.png" ] || fail "no screenshot"

# The three QSOs are in the log the page showed.
for call in UA3AAA OK1AA DL2XYZ; do grep -q "$call" "$CONTEST/DL1ABC.log" || fail "$call not logged"; done
quit
echo "PASS"
