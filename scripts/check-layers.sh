#!/usr/bin/env bash
# Fails when a source file includes a folder above its own layer.
# Layers, lowest first; folders on one line are siblings and may not include
# each other. platform/linux is the production realisation: only the program
# entry may include it.
# Usage: check-layers.sh [source dir]   (default: src beside this script)
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src"

# rank_of <layer> <variable>: sets the variable (no subshells: the check reads
# every include of the tree).
rank_of() {
  local -n rank=$2
  case "$1" in
    platform) rank=0 ;;
    platform/linux) rank=1 ;;
    screen) rank=2 ;;
    model) rank=3 ;;
    rules) rank=4 ;;
    logfile) rank=5 ;;
    station | report) rank=6 ;;
    display) rank=7 ;;
    actions) rank=8 ;;
    keyer | editing | rig) rank=9 ;;
    setup) rank=10 ;;
    core) rank=11 ;;
    app | app/*) rank=12 ;;
    *) rank=-1 ;;
  esac
}

# layer_of <path> <variable>: platform/linux/x.h -> platform/linux, rules/x.h -> rules.
layer_of() {
  local -n layer=$2
  case "$1" in
    platform/linux/*) layer=platform/linux ;;
    app/*) layer=app ;;
    */*) layer=${1%%/*} ;;
    *) layer=. ;;
  esac
}

# normalise <path> <variable>: the path with "." and ".." folded away.
normalise() {
  local -n folded=$2
  local part out=() IFS=/
  for part in $1; do
    case "$part" in
      "" | .) ;;
      ..) if [ "${#out[@]}" -gt 0 ] && [ "${out[-1]}" != .. ]; then unset 'out[-1]'; else out+=(..); fi ;;
      *) out+=("$part") ;;
    esac
  done
  folded="${out[*]}"
}

directive_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'
status=0
while IFS= read -r hit; do
  file=${hit%%:*}
  file=${file#./}
  [[ ${hit#*:} =~ $directive_re ]] || continue
  form=${BASH_REMATCH[1]}
  name=${BASH_REMATCH[2]}
  # What the include names under src, as the compiler finds it: a quoted name
  # beside the including file first, then from src (on the include path); a
  # name in angle brackets is the project's when its first folder is one of
  # src's, since <core/x.h> compiles as well. Anything else is a system header.
  if [ "$form" = '"' ] && [ -e "${file%/*}/$name" ]; then
    normalise "${file%/*}/$name" included
  elif [ "$form" = '"' ] || { [ "${name#*/}" != "$name" ] && [ -d "${name%%/*}" ]; }; then
    normalise "$name" included
  else
    continue
  fi
  shown=$name
  [ "$included" = "$name" ] || shown="$name ($included)"
  layer_of "$file" from
  layer_of "$included" to
  [ "$from" = "$to" ] && continue
  rank_of "$from" rf
  rank_of "$to" rt
  if [ "$rf" -lt 0 ] || [ "$rt" -lt 0 ]; then
    echo "$file: includes $shown: folder outside the known layers" >&2
    status=1
  elif [ "$to" = platform/linux ] && [ "$from" != app ]; then
    echo "$file: includes $shown: only the program entry uses the Linux platform" >&2
    status=1
  elif [ "$rt" -ge "$rf" ]; then
    echo "$file: includes $shown: $to is not below $from" >&2
    status=1
  fi
done < <(grep -rHn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' . |
         sed -E 's/^([^:]+):[0-9]+:/\1:/')

[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
