#!/usr/bin/env bash
# Static checks of the whole tree: clang-tidy (with the build's compile commands) and cppcheck.
set -uo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t sources < <(git ls-files 'src/*.cpp')
echo "== clang-tidy (${#sources[@]} files)"
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build --quiet 2>/dev/null \
  | grep -E '^/.*(warning|error):' | sort -u
echo "== cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --inline-suppr --quiet \
  --suppress=missingIncludeSystem -I src "${sources[@]}" 2>&1
