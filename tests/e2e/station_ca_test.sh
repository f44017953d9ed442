#!/usr/bin/env bash
# STATION_CA, the CAs that tls:// servers are trusted by: `kolvarn --check`
# reports a usable file with its certificates and one that cannot be read as
# a problem, and a start with such a file says so over the title screen.
# Usage: station_ca_test.sh <kolvarn binary> <source dir>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
new_contest
cd "$CONTEST"
base=$(cat kolvarn.cfg)
with_ca() { printf '%s\nSTATION_SERVERS = tls://127.0.0.1:9\nSTATION_NAME = PC1\nSTATION_CA = %s\n' "$base" "$1" >kolvarn.cfg; }

printf -- '-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n' >ca.pem
with_ca "$CONTEST/ca.pem"
out=$(setsid "$KOLVARN" --check </dev/null 2>&1) || true
grep -qxF "ok      STATION_CA = $CONTEST/ca.pem: 1 certificate that tls:// servers are trusted by" <<<"$out" ||
  fail "--check did not report the CA file: $out"

with_ca "$CONTEST/no-such-ca.pem"
set +e
out=$(setsid "$KOLVARN" --check </dev/null 2>&1)
status=$?
set -e
expect_eq "$status" 1 "kolvarn --check exit status with an unreadable CA file"
grep -qE "^PROBLEM kolvarn.cfg line [0-9]+: STATION_CA $CONTEST/no-such-ca.pem cannot be read \(No such file or directory\)" <<<"$out" ||
  fail "--check did not tell the unreadable CA file: $out"

start_shell
start_kolvarn
wait_for "kB free memory" 15
wait_for "kolvarn.cfg line [0-9]+: STATION_CA" 5
wait_for "no-such-ca.pem cannot be read" 5
echo ok
