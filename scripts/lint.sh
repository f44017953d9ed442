#!/usr/bin/env bash
# Static checks of the whole tree: clang-tidy (with the build's compile commands) over the
# program, tests and benchmarks, and cppcheck over the program and tests. Prints every
# finding and fails when there is one. LINT_JOBS clang-tidy processes run at once
# (default: one per CPU).
set -uo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || exit 1
jobs=${LINT_JOBS:-$(nproc)}
mapfile -t sources < <(git ls-files 'src/*.cpp')
mapfile -t tests < <(git ls-files 'tests/*.cpp')
mapfile -t benches < <(git ls-files 'bench/*.cpp')
status=0

echo "== clang-tidy (${#sources[@]} program files, ${#tests[@]} test and ${#benches[@]} benchmark files, $jobs at once)"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# One file per process, the largest first, so that no long file starts last.
# A warning makes clang-tidy fail as well, which also catches a file that does not compile.
wc -c "${sources[@]}" "${tests[@]}" "${benches[@]}" | sed '$d' | sort -rn | awk '{ print $2 }' |
  xargs -P "$jobs" -n 1 clang-tidy -p build --quiet --warnings-as-errors='*' >"$out" 2>/dev/null ||
  status=1
grep -E '^/.*(warning|error):' "$out" | sed -e "s|^$PWD/||" -e 's/,-warnings-as-errors\]$/]/' | sort -u
[ "$status" -eq 0 ] || [ -s "$out" ] || echo "clang-tidy failed without a finding"

echo "== cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --inline-suppr --quiet \
  --error-exitcode=1 --suppress=missingIncludeSystem -I src "${sources[@]}" 2>&1 || status=1
cppcheck --library=googletest --enable=warning,performance,portability --std=c++20 --inline-suppr \
  --quiet --error-exitcode=1 --suppress=missingIncludeSystem -I src -I tests "${tests[@]}" 2>&1 ||
  status=1

[ "$status" -eq 0 ] && echo "lint: no findings"
exit "$status"
