#!/usr/bin/env bash
# The PCs that leave and come back of offline_test.sh, with one sequence of
# numbers per band for the whole station (SERIALS = BAND).
# Usage: offline_band_test.sh <kolvarn binary> <source dir>
exec bash "$(dirname "$0")/offline_test.sh" "$1" "$2" BAND
