#!/usr/bin/env bash
# `cmake --install` into a scratch prefix installs the two programs, the
# default contest data and the manual pages, and the installed programs run
# from there, filling an empty contest folder with the default data. The manual pages are also checked for roff warnings when groff
# is at hand.
set -uo pipefail
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  fail "cmake --install failed"
  exit 1
fi

expected="bin/kolvarn
bin/kolvarn-export
bin/kolvarn-report
lib/kolvarn/kolvarn-station.so
share/doc/kolvarn/README.md
share/kolvarn/DXCC.lst
share/kolvarn/Stns.dta
share/kolvarn/Texts.lst
share/kolvarn/station/nats-cluster-1.conf
share/kolvarn/station/nats-cluster-2.conf
share/kolvarn/station/nats-cluster-3.conf
share/kolvarn/station/nats-hub.conf
share/kolvarn/station/station-users.conf
share/man/man1/kolvarn-export.1
share/man/man1/kolvarn-report.1
share/man/man1/kolvarn.1"
actual=$(cd "$tmp/prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  fail "installed files differ (< expected, > installed):"
  diff <(echo "$expected") <(echo "$actual") | grep '^[<>]'
fi

for f in kolvarn kolvarn-export kolvarn-report; do
  [ -x "$tmp/prefix/bin/$f" ] || fail "bin/$f is not executable"
done
for f in "$src"/data/*; do
  cmp -s "$f" "$tmp/prefix/share/kolvarn/$(basename "$f")" || fail "share/kolvarn/$(basename "$f") differs from data/"
done

# Output is taken whole before it is searched: with pipefail, a grep -q that
# stops at its match would fail the writer still writing (SIGPIPE).
# The logger needs no NATS library; the station module, installed beside it, does.
if command -v ldd >/dev/null; then
  grep -qi nats <<<"$(ldd "$tmp/prefix/bin/kolvarn")" && fail "installed kolvarn links the NATS library"
  grep -q 'libnats.*=> /' <<<"$(ldd "$tmp/prefix/lib/kolvarn/kolvarn-station.so")" ||
    fail "the installed station module does not find libnats"
fi
# The installed programs run from the prefix.
grep -q '^kolvarn-export [0-9]' <<<"$("$tmp/prefix/bin/kolvarn-export" --version)" || fail "installed kolvarn-export --version"
grep -q '^kolvarn-report [0-9]' <<<"$("$tmp/prefix/bin/kolvarn-report" --version)" || fail "installed kolvarn-report --version"
# Without a terminal the logger says what it needs instead of drawing anything.
if command -v setsid >/dev/null 2>&1; then
  out=$(cd "$tmp" && setsid "$tmp/prefix/bin/kolvarn" </dev/null 2>&1)
  status=$?
  [ $status -eq 1 ] || fail "installed kolvarn without a terminal: exit status $status, expected 1"
  case "$out" in *"needs a terminal"*) ;; *) fail "installed kolvarn without a terminal said: $out" ;; esac
fi

# The command line: --help and --version print and exit, a wrong option is told.
bin=$tmp/prefix/bin/kolvarn
out=$("$bin" --help) || fail "installed kolvarn --help: exit status $?"
case "$out" in "Usage: kolvarn [-C DIR]"*) ;; *) fail "kolvarn --help printed: $out" ;; esac
out=$("$bin" --version) || fail "installed kolvarn --version: exit status $?"
echo "$out" | grep -qx 'kolvarn [0-9][0-9.]*' || fail "kolvarn --version printed: $out"
"$bin" --no-such-option >/dev/null 2>&1
[ $? -eq 2 ] || fail "kolvarn --no-such-option: expected exit status 2"

# Without a terminal the program touches nothing in the folder. `kolvarn
# --check` on an empty contest folder (named with -C, from elsewhere) copies
# the default data in as a start does and says so; a file that is there is
# never overwritten.
if command -v setsid >/dev/null 2>&1; then
  mkdir -p "$tmp/untouched"
  (cd / && setsid "$bin" -C "$tmp/untouched" </dev/null >/dev/null 2>&1)
  [ -z "$(ls -A "$tmp/untouched")" ] || fail "started without a terminal, kolvarn left: $(ls -A "$tmp/untouched")"
fi
mkdir -p "$tmp/empty" "$tmp/own"
printf 'F1: my own CQ\r\n' >"$tmp/own/Texts.lst"
out=$(cd / && "$bin" --check -C "$tmp/empty" </dev/null 2>&1)
for f in Texts.lst DXCC.lst Stns.dta; do
  cmp -s "$src/data/$f" "$tmp/empty/$f" || fail "the empty folder did not get $f"
  echo "$out" | grep -qxF "ok      $f was missing here: copied the default from $tmp/prefix/share/kolvarn" ||
    fail "copying $f was not told: $out"
done
echo "$out" | grep -qF "DXCC.lst: " || fail "--check did not read the copied DXCC.lst: $out"
out=$(cd "$tmp/own" && "$bin" --check </dev/null 2>&1)
[ "$(cat "$tmp/own/Texts.lst")" = $'F1: my own CQ\r' ] || fail "an existing Texts.lst was overwritten"
case "$out" in *"Texts.lst was missing"*) fail "an existing Texts.lst was told as copied: $out" ;; esac
[ -f "$tmp/own/DXCC.lst" ] || fail "a folder with its own Texts.lst did not get DXCC.lst"
out=$("$bin" -C "$tmp/nowhere" </dev/null 2>&1)
[ $? -eq 2 ] || fail "kolvarn -C a missing folder: expected exit status 2"
case "$out" in *"cannot use $tmp/nowhere as the contest folder"*) ;; *) fail "kolvarn -C a missing folder said: $out" ;; esac
grep -qx 'kolvarn [0-9][0-9.]*' <<<"$("$bin" -V)" || fail "kolvarn -V"

if command -v groff >/dev/null 2>&1; then
  for page in "$tmp"/prefix/share/man/man1/*.1; do
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    name=$(basename "$page" .1)
    grep -q "^$(echo "$name" | tr a-z A-Z)(1)" <<<"$(groff -man -Tutf8 "$page" 2>/dev/null)" ||
      fail "$(basename "$page") does not render a $name(1) page"
  done
else
  echo "groff not installed: manual pages not checked"
fi
exit $failed
