#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running kolvarn need.
# Only missing packages are installed; as root directly, otherwise through sudo.
set -euo pipefail

# libcw-dev: the unixcw generator, the keyer timing benchmark's reference.
# For the tests: dpkg-dev (dpkg-shlibdeps) builds the Debian package, lintian checks it;
# faketime sets the clock of an end-to-end test just before a ten-minute boundary.
# The multi-PC rig: nats-server, network namespaces (iproute2), partitions (nftables),
# delay and jitter (vde-switch, vde-wirefilter), the servers' monitoring pages (curl).
# libhamlib-utils: rigctl and rigctld, for sharing a radio and for the radio's end-to-end test.
# libmicrohttpd-dev: the HTTP server of the live dashboard; chromium (tests) loads its page.
# libnats-dev: the NATS JetStream client of the log shared by a station's PCs.
# nodejs, npm: the build installs the report's charting library (npm ci) and embeds it.
packages=(build-essential cmake pkg-config libncurses-dev libasound2-dev libhamlib-dev libhamlib-utils libsndfile1-dev libnats-dev
          libmicrohttpd-dev libtinyxml2-dev libgtest-dev libgmock-dev libbenchmark-dev libcw-dev tmux nodejs npm)
case "${1:-}" in
  --test) packages+=(clang libclang-rt-14-dev dpkg-dev lintian faketime
                    nats-server iproute2 nftables vde-switch vde-wirefilter curl chromium) ;;
  --lint) packages+=(clang-tidy cppcheck) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    # nodejs may come from another origin that bundles npm; accept a working npm.
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "Please install as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq "${missing[@]}"
