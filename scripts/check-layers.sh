#!/usr/bin/env bash
# Fails when a source file includes a folder above its own layer.
# Layers, lowest first; folders on one line are siblings and may not include
# each other. platform/linux is the production realisation: only the program
# entry may include it.
# Usage: check-layers.sh [source dir]   (default: src beside this script)
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src"

rank_of() {
  case "$1" in
    platform) echo 0 ;;
    platform/linux) echo 1 ;;
    screen) echo 2 ;;
    model) echo 3 ;;
    rules) echo 4 ;;
    logfile) echo 5 ;;
    display) echo 6 ;;
    actions) echo 7 ;;
    keyer | editing | rig) echo 8 ;;
    setup) echo 9 ;;
    core) echo 10 ;;
    app | app/*) echo 11 ;;
    *) echo -1 ;;
  esac
}

# The layer of a path: platform/linux/x.h -> platform/linux, rules/x.h -> rules.
layer_of() {
  case "$1" in
    platform/linux/*) echo platform/linux ;;
    app/*) echo app ;;
    */*) echo "${1%%/*}" ;;
    *) echo . ;;
  esac
}

status=0
while IFS= read -r hit; do
  file=${hit%%:*}
  file=${file#./}
  included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${hit#*:}")
  from=$(layer_of "$file")
  to=$(layer_of "$included")
  [ "$from" = "$to" ] && continue
  rf=$(rank_of "$from")
  rt=$(rank_of "$to")
  if [ "$rf" -lt 0 ] || [ "$rt" -lt 0 ]; then
    echo "$file: includes $included: folder outside the known layers" >&2
    status=1
  elif [ "$to" = platform/linux ] && [ "$from" != app ]; then
    echo "$file: includes $included: only the program entry uses the Linux platform" >&2
    status=1
  elif [ "$rt" -ge "$rf" ]; then
    echo "$file: includes $included: $to is not below $from" >&2
    status=1
  fi
done < <(grep -rHn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . |
         sed -E 's/^([^:]+):[0-9]+:/\1:/')

[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
