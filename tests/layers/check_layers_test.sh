#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails on each kind of
# planted upward include.
# Usage: check_layers_test.sh <source dir>
set -euo pipefail
SRC=$(readlink -f "$1")
CHECK="$SRC/scripts/check-layers.sh"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

bash "$CHECK" "$SRC/src" >/dev/null || { echo "FAIL: the tree itself has an upward include"; exit 1; }

failures=0
plant() {  # plant <file> <included header> <what it shows>
  rm -rf "$TMP/src" && cp -r "$SRC/src" "$TMP/src"
  printf '#include "%s"\n' "$2" >>"$TMP/src/$1"
  if bash "$CHECK" "$TMP/src" >/dev/null 2>"$TMP/err"; then
    echo "FAIL: $3 ($1 -> $2) passed the check"
    failures=$((failures + 1))
  elif ! grep -q "$1" "$TMP/err"; then
    echo "FAIL: $3: the message does not name $1"
    failures=$((failures + 1))
  fi
}
plant rules/bands.cpp core/dispatch.h "rules including the loop"
plant model/records.h display/entry_fields.h "the model including a display"
plant keyer/morse.cpp editing/rewrite.h "one sibling including another"
plant display/entry_fields.cpp actions/entry_actions.h "drawing reaching for an operation"
plant core/logging.cpp platform/linux/terminal.h "the system including the Linux platform"
plant screen/screen_kit.cpp unknown/thing.h "a folder outside the layers"
[ "$failures" -eq 0 ] && echo "layers: 6 planted includes refused"
exit "$failures"
