#!/usr/bin/env bash
# Static checks of the whole tree: clang-tidy (with the build's compile commands) over the
# program, tests and benchmarks, and cppcheck over the program and tests.
set -uo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t sources < <(git ls-files 'src/*.cpp')
mapfile -t others < <(git ls-files 'tests/*.cpp' 'bench/*.cpp')
echo "== clang-tidy (${#sources[@]} program files, ${#others[@]} test and benchmark files)"
# Benchmarks' `for (auto _ : state)` is a dead store by design.
printf '%s\n' "${sources[@]}" "${others[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build --quiet 2>/dev/null \
  | grep -E '^/.*(warning|error):' | grep -v -E "bench/.*Value stored to '_'" | sort -u
echo "== cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --inline-suppr --quiet \
  --suppress=missingIncludeSystem -I src "${sources[@]}" 2>&1
cppcheck --library=googletest --enable=warning,performance,portability --std=c++20 --inline-suppr \
  --quiet --suppress=missingIncludeSystem -I src -I tests $(git ls-files 'tests/*.cpp') 2>&1
