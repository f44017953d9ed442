#!/usr/bin/env bash
# Draws the report pages in headless Chromium (Debian's chromium, driven by
# playwright-core from the npm registry, installed into the build tree on
# first use): the report of a small hand-made log with known figures, of a
# 4500-QSO generated log, of the same QSOs as a shared log of three PCs, and
# the live page fetching its data. Without a chromium the test is skipped;
# where npm cannot provide playwright-core it is skipped too, except under
# CI, where a browser check that never ran is a failure.
# Usage: browser_test.sh KOLVARN-REPORT KOLVARN-EXPORT REPORT-SAMPLES SOURCE-DIR BUILD-DIR
set -euo pipefail
report=$1
export_tool=$2
samples=$3
src=$4
build=$5
npm_dir=$build/report-test-npm
artefacts=$build/report-artefacts

skip() {
  echo "$1: skipped"
  exit 77
}
unavailable() {
  if [ -n "${CI:-}" ]; then
    echo "FAIL: $1 (CI must run the browser check)"
    exit 1
  fi
  skip "$1"
}

browser=${KOLVARN_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$browser" ] && [ -x "$browser" ] || skip "no chromium on PATH (scripts/install-deps.sh --test)"
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || unavailable "node/npm not installed"
if ! cmp -s "$src/tests/report/package-lock.json" "$npm_dir/package-lock.json" ||
   [ ! -f "$npm_dir/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$npm_dir"
  cp "$src/tests/report/package.json" "$src/tests/report/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --silent --no-audit --no-fund --ignore-scripts >/dev/null 2>&1) ||
    unavailable "cannot install playwright-core from the npm registry"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf "$artefacts"
mkdir -p "$artefacts"

cp "$src/tests/data/report/DL1ABC.log" "$src/tests/data/report/DXCC.lst" "$tmp/"
"$samples" "$tmp"
for name in DL1ABC generated; do
  "$report" "$tmp/$name.log" >"$tmp/$name.html" 2>"$tmp/$name.err"
  "$report" --json "$tmp/$name.log" >"$tmp/$name.json" 2>>"$tmp/$name.err"
  "$export_tool" cabrillo "$tmp/$name.log" >"$tmp/$name.cbr" 2>>"$tmp/$name.err"
  if grep -q 'not found' "$tmp/$name.err"; then cat "$tmp/$name.err"; echo "FAIL: DXCC.lst not used"; exit 1; fi
done

# playwright closes its browser on SIGTERM; timeout sends that.
NODE_PATH="$npm_dir/node_modules" timeout 150 node "$src/tests/report/report_check.js" \
  "$browser" "$tmp" "$artefacts"
