#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds,
# one after the other. Seeds come from fuzz/corpus/<target>/ (checked in: copies
# of data/, generated logs, hand-made cases and the inputs of crashes once found);
# new inputs found are kept in build-fuzz/corpus/<target>/, crashes go to
# build-fuzz/artifacts/. The targets change into a scratch folder, so every path
# handed to them is absolute.
#   scripts/run-fuzz.sh [seconds] [target ...]
set -euo pipefail
seconds=${1:-60}
shift || true
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs" >/dev/null
mkdir -p build-fuzz/artifacts
if [ $# -gt 0 ]; then
  bins=()
  for t in "$@"; do bins+=("build-fuzz/$t"); done
else
  bins=(build-fuzz/*_fuzz)
fi
status=0
for bin in "${bins[@]}"; do
  name=$(basename "$bin")
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("$root/fuzz/corpus/$name")
  echo "== $name (${seconds}s)"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/artifacts/$name-" "$root/$work" "${seeds[@]}" \
        >"build-fuzz/$name.log" 2>&1; then
    echo "   FAILED: see build-fuzz/$name.log and build-fuzz/artifacts/"
    tail -30 "build-fuzz/$name.log"
    status=1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "build-fuzz/$name.log" | sed 's/^/   /' || true
  grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec' "build-fuzz/$name.log" |
    sed 's/^/   /' || true
done
exit $status
