#!/usr/bin/env bash
# The Debian package as `make deb` builds it: its file list, lintian without
# errors, and unpacked into a scratch root (dpkg -x), programs that run from
# there and find their default data there.
set -uo pipefail
build=$1
src=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh --test)"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  fail "cpack failed"
  exit 1
fi
deb=$(ls "$tmp"/out/kolvarn_*.deb 2>/dev/null)
[ -f "$deb" ] || { fail "no kolvarn_*.deb built"; exit 1; }

expected="usr/bin/kolvarn
usr/bin/kolvarn-export
usr/bin/kolvarn-report
usr/lib/kolvarn/kolvarn-station.so
usr/share/doc/kolvarn/README.md.gz
usr/share/doc/kolvarn/changelog.gz
usr/share/doc/kolvarn/copyright
usr/share/kolvarn/DXCC.lst
usr/share/kolvarn/Stns.dta
usr/share/kolvarn/Texts.lst
usr/share/kolvarn/station/nats-cluster-1.conf
usr/share/kolvarn/station/nats-cluster-2.conf
usr/share/kolvarn/station/nats-cluster-3.conf
usr/share/kolvarn/station/nats-hub.conf
usr/share/kolvarn/station/station-users.conf
usr/share/man/man1/kolvarn-export.1.gz
usr/share/man/man1/kolvarn-report.1.gz
usr/share/man/man1/kolvarn.1.gz"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  fail "packaged files differ (< expected, > packaged):"
  diff <(echo "$expected") <(echo "$actual") | grep '^[<>]'
fi
dpkg-deb -c "$deb" | awk '{print $2}' | grep -vqx 'root/root' && fail "files not owned by root/root"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libasound2 libc6 libhamlib4; do
  case "$depends" in *"$lib "*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done

if command -v lintian >/dev/null 2>&1; then
  lintian "$deb" >"$tmp/lintian.log" 2>&1
  grep '^E:' "$tmp/lintian.log" && fail "lintian reports errors"
else
  echo "lintian not installed: package not checked against policy"
fi

# Unpacked anywhere, the programs run and take their data from beside themselves.
dpkg -x "$deb" "$tmp/root" || fail "dpkg -x failed"
root=$tmp/root/usr
"$root/bin/kolvarn" --version | grep -qx "kolvarn [0-9][0-9.]*" || fail "packaged kolvarn --version"
"$root/bin/kolvarn-export" --version | grep -q '^kolvarn-export [0-9]' || fail "packaged kolvarn-export --version"
"$root/bin/kolvarn-report" --version | grep -q '^kolvarn-report [0-9]' || fail "packaged kolvarn-report --version"
for f in "$src"/data/*; do
  cmp -s "$f" "$root/share/kolvarn/$(basename "$f")" || fail "packaged $(basename "$f") differs from data/"
done
if command -v setsid >/dev/null 2>&1; then
  mkdir "$tmp/contest"
  out=$(setsid "$root/bin/kolvarn" --check -C "$tmp/contest" </dev/null 2>&1)
  for f in Texts.lst DXCC.lst Stns.dta; do
    cmp -s "$src/data/$f" "$tmp/contest/$f" || fail "the packaged program did not copy $f into an empty folder: $out"
  done
  case "$out" in *"copied the default from $root/share/kolvarn"*) ;; *) fail "the copies were not told: $out" ;; esac
fi
zcat "$root/share/man/man1/kolvarn.1.gz" | cmp -s - "$src/kolvarn.1" || fail "packaged kolvarn.1 differs"
exit $failed
