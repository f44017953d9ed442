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
plant() {  # plant <file> <include directive> <what it shows>
  rm -rf "$TMP/src" && cp -r "$SRC/src" "$TMP/src"
  printf '%s\n' "$2" >>"$TMP/src/$1"
  if bash "$CHECK" "$TMP/src" >/dev/null 2>"$TMP/err"; then
    echo "FAIL: $3 ($1 -> $2) passed the check"
    failures=$((failures + 1))
  elif ! grep -q "$1" "$TMP/err"; then
    echo "FAIL: $3: the message does not name $1"
    failures=$((failures + 1))
  fi
}
plant rules/bands.cpp '#include "core/dispatch.h"' "rules including the loop"
plant model/records.h '#include "display/entry_fields.h"' "the model including a display"
plant keyer/morse.cpp '#include "editing/rewrite.h"' "one sibling including another"
plant display/entry_fields.cpp '#include "actions/entry_actions.h"' "drawing reaching for an operation"
plant core/logging.cpp '#include "platform/linux/terminal.h"' "the system including the Linux platform"
plant station/station_event.cpp '#include "display/entry_fields.h"' "the shared log reaching for drawing"
plant screen/screen_kit.cpp '#include "unknown/thing.h"' "a folder outside the layers"
# The other spellings the compiler takes for the same headers.
plant rules/bands.cpp '#include <core/dispatch.h>' "an upward include in angle brackets"
plant keyer/morse.cpp '  #  include<editing/rewrite.h>' "a spaced angle-bracket include of a sibling"
plant core/logging.cpp '#include <platform/linux/terminal.h>' "the Linux platform in angle brackets"
plant rules/bands.cpp '#include "../core/dispatch.h"' "an upward include beside the file"
plant rules/bands.cpp '#include "rules/../core/dispatch.h"' "an upward include through .."

# System headers in either form are no layer.
rm -rf "$TMP/src" && cp -r "$SRC/src" "$TMP/src"
printf '#include <linux/serial.h>\n#include <vector>\n#include <sys/ioctl.h>\n' >>"$TMP/src/rules/bands.cpp"
if ! bash "$CHECK" "$TMP/src" >/dev/null 2>"$TMP/err"; then
  echo "FAIL: system headers were taken for layers: $(cat "$TMP/err")"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "layers: every planted include refused, system headers passed"
exit "$failures"
