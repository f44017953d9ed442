#!/usr/bin/env bash
# Exports the committed sample logs as ADIF and reads the result with an
# independent ADIF parser (adif-parser-ts from the npm registry, installed into
# the build tree on first use). Where npm cannot provide it the test is skipped
# (exit 77), except under CI, where a parser that never ran is a failure.
set -euo pipefail
exe=$1
src=$2
npm_dir=$3

unavailable() {
  if [ -n "${CI:-}" ]; then
    echo "FAIL: $1 (CI must run the ADIF parser)"
    exit 1
  fi
  echo "$1: skipped"
  exit 77
}

if [ ! -f "$npm_dir/node_modules/adif-parser-ts/package.json" ]; then
  if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
    unavailable "node/npm not installed (scripts/install-deps.sh --test)"
  fi
  if ! npm install --silent --no-audit --no-fund --prefix "$npm_dir" adif-parser-ts@0.7 >/dev/null; then
    unavailable "cannot install adif-parser-ts from the npm registry"
  fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
check() {  # check <log>
  "$exe" adif "$1" >"$tmp/out.adi"
  NODE_PATH="$npm_dir/node_modules" node "$src/tests/export/adif_check.js" "$tmp/out.adi" "$1"
}
for log in "$src"/tests/data/export/*.log; do check "$log"; done

# A log logged with a radio: every other QSO has its frequency in the side file.
cp "$src/tests/data/export/RK3AWL.log" "$tmp/RK3AWL.log"
awk 'BEGIN { edge["1.8"] = 1800; edge["3.5"] = 3500; edge["7"] = 7000; edge["14"] = 14000
             edge["21"] = 21000; edge["28"] = 28000 }
     /^[A-Z][A-Z][A-Z]\.[0-9][0-9]\.[0-9][0-9][0-9][0-9]  / && n++ % 2 == 0 {
       band = $2; mode = $3 == "SB" ? "SSB" : "CW"
       printf "%d %s %s %s %s\r\n", (edge[band] + 10 + n / 10) * 1000, band, mode, $4, $5 }' \
  "$tmp/RK3AWL.log" >"$tmp/RK3AWL.frq"
[ -s "$tmp/RK3AWL.frq" ] || { echo "FAIL: no side file was made"; exit 1; }
check "$tmp/RK3AWL.log"
