#!/usr/bin/env bash
# Checks that GCC vectorises liftfloor's passes over the doubles with SSE2
# (baseline x86-64) at -O2 and at -O3: the scan for the smallest positive
# value uses packed minima, the clamp packed conversions and maxima.
set -euo pipefail
cxx=$1
root=$2
opencv_include=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The body of one function in an assembly listing.
body() { sed -n "/^$2:/,/\.cfi_endproc/p" "$1"; }
status=0
for level in -O2 -O3; do
  for file in min_positive_exponent floor_rule; do
    "$cxx" -std=c++17 "$level" -ffp-contract=off -fno-fast-math -I"$root" -I"$opencv_include" \
      -S -o "$work/$file$level.s" "$root/floorclamp/$file.cpp" &
  done
done
for job in $(jobs -p); do wait "$job"; done
for level in -O2 -O3; do
  scan=$(body "$work/min_positive_exponent$level.s" _Z22smallestPositiveSinglePKdm)
  clamp=$(body "$work/floor_rule$level.s" _Z19raiseSinglesToFloorPKdmfPd)
  for want in minpd cmpltpd; do
    if ! grep -q "$want" <<<"$scan"; then
      echo "$level: smallestPositiveSingle has no $want"; status=1
    fi
  done
  for want in cvtpd2ps maxps cvtps2pd; do
    if ! grep -q "$want" <<<"$clamp"; then
      echo "$level: raiseSinglesToFloor has no $want"; status=1
    fi
  done
done
[ $status -eq 0 ] && echo "both passes vectorised at -O2 and -O3"
exit $status
