#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds.
# Seeds come from fuzz/corpus/<target>/ (checked in) and data/; new inputs found
# are kept in build-fuzz/corpus/<target>/; crashes in build-fuzz/artifacts/.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null
mkdir -p build-fuzz/artifacts
status=0
for bin in build-fuzz/*_fuzz; do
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
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "build-fuzz/$name.log" | sed 's/^/   /' || true
done
exit $status
