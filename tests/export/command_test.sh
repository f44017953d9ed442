#!/usr/bin/env bash
# Runs the built kolvarn-export as a user would: output through a pipe into a
# file, exit statuses, messages on standard error, and a full disk.
set -uo pipefail
exe=$1
src=$2
data="$src/tests/data/export"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
check() {  # description, expected status, actual status
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: exit status $3, expected $2"
    failed=1
  fi
}

"$exe" cabrillo "$data/DL1ABC.log" >"$tmp/DL1ABC.cbr" 2>"$tmp/err"
check "cabrillo export" 0 $?
cmp -s "$tmp/DL1ABC.cbr" "$data/DL1ABC.cbr" || { echo "FAIL: Cabrillo differs from the golden file"; failed=1; }
[ -s "$tmp/err" ] && { echo "FAIL: unexpected messages: $(cat "$tmp/err")"; failed=1; }

"$exe" adif "$data/RK3AWL.log" >"$tmp/RK3AWL.adi"
check "adif export" 0 $?
cmp -s "$tmp/RK3AWL.adi" "$data/RK3AWL.adi" || { echo "FAIL: ADIF differs from the golden file"; failed=1; }

"$exe" --version | grep -q '^kolvarn-export [0-9]' || { echo "FAIL: --version"; failed=1; }
"$exe" --help | grep -q '^Usage: kolvarn-export' || { echo "FAIL: --help"; failed=1; }

"$exe" >/dev/null 2>"$tmp/err"
check "no arguments" 2 $?
grep -q "Try 'kolvarn-export --help'" "$tmp/err" || { echo "FAIL: no hint on a bad command line"; failed=1; }
"$exe" csv "$data/DL1ABC.log" >/dev/null 2>&1
check "unknown format" 2 $?
"$exe" adif "$tmp/none.log" >"$tmp/out" 2>"$tmp/err"
check "missing log" 1 $?
grep -q "none.log: No such file or directory" "$tmp/err" || { echo "FAIL: missing log not named"; failed=1; }

# The log's directory has no DXCC.lst: the export still works and says so.
cp "$data/DL1ABC.log" "$tmp/"
"$exe" cabrillo "$tmp/DL1ABC.log" >/dev/null 2>"$tmp/err"
check "log without DXCC.lst" 0 $?
grep -q "DXCC.lst not found" "$tmp/err" || { echo "FAIL: missing DXCC.lst not reported"; failed=1; }
"$exe" cabrillo --dxcc "$data/DXCC.lst" "$tmp/DL1ABC.log" >"$tmp/out" 2>"$tmp/err"
check "--dxcc" 0 $?
cmp -s "$tmp/out" "$data/DL1ABC.cbr" || { echo "FAIL: --dxcc does not score like DXCC.lst beside the log"; failed=1; }

# National letters of the head: the Cabrillo file is valid UTF-8 that reads
# as the operator typed them (code page 437 here).
sed 's/^Address  : .*/Address  : Hauptstra\xe1e 1/' "$data/DL1ABC.log" >"$tmp/DL1ABC.log"
"$exe" cabrillo --dxcc "$data/DXCC.lst" "$tmp/DL1ABC.log" >"$tmp/out" 2>"$tmp/err"
check "cabrillo of a head with national letters" 0 $?
iconv -f UTF-8 -t UTF-8 "$tmp/out" >/dev/null 2>&1 || { echo "FAIL: the Cabrillo file is not valid UTF-8"; failed=1; }
grep -q "^ADDRESS: Hauptstraße 1" "$tmp/out" || { echo "FAIL: the address does not read Hauptstraße"; failed=1; }

if [ -w /dev/full ]; then
  "$exe" adif "$data/DL1ABC.log" >/dev/full 2>"$tmp/err"
  check "full disk" 1 $?
  grep -q "cannot write" "$tmp/err" || { echo "FAIL: write error not reported"; failed=1; }
fi
exit $failed
