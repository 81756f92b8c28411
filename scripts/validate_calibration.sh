#!/usr/bin/env bash
# Validates VORAL_calibrate on simulated correlated speckle through the real
# VORAL_classifier (see scripts/validate_calibration.m) and prints the table:
#   bash scripts/validate_calibration.sh          a representative subset
#                                                 (about 40 minutes with 6 processes)
#   bash scripts/validate_calibration.sh --full   the whole grid (hours)
# One Octave process per (kernel, looks, patch side) group, JOBS at a time
# (default: the number of processors, at most 6); every group has its own
# seed, so the table does not depend on JOBS. The grid: the complex field
# smoothed by a Gaussian of sigma 0 (independent pixels), 0.5, 0.7, 1 and
# 1.5 pixels, or summed over 3-by-3 neighbours ("box3"); 1, 4 and 16 looks;
# square patches of 200, 400 and 800 pixels; N = 3, 5, 7, 11, 21; pfa 1e-2,
# 1e-3, 1e-4. SCENES patches a group and IMAGES fresh 1024-by-1024 test
# images may be set in the environment. Exits non-zero when an accepted,
# precisely measured cell is outside x0.8..x1.25.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
Ns="[3 5 7 11 21]"
if [ "${1:-}" = --full ]; then
  scenes=${SCENES:-16}
  images=${IMAGES:-100}
  groups=()
  for k in 0 0.5 0.7 1 1.5 box3; do
    for L in 1 4 16; do
      for side in 200 400 800; do groups+=("$k $L $side"); done
    done
  done
else
  scenes=${SCENES:-8}
  images=${IMAGES:-40}
  groups=("0 4 400" "0.5 4 400" "0.7 4 400" "1 4 400" "1.5 4 400" "box3 4 400"
          "1 1 400" "1 16 400" "1 4 200" "1 4 800")
fi

if [ ! -f "$build/mex/VORAL_classifier.mex" ]; then
  bash "$root/scripts/build.sh" >/dev/null
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

source "$root/scripts/octave_run.sh"
run() {
  run_octave --no-gui --no-window-system --norc --quiet --eval \
    "addpath('$build/mex'); addpath('$root/scripts'); addpath('$root/classifier', '-end'); validate_calibration($1);"
}
export -f run run_octave
export build root voral_octave_exit_line

start=$(date +%s)
printf '%s\n' "${groups[@]}" | nl -ba -w1 -s' ' |
  xargs -P "$jobs" -L 1 bash -c \
    'run "\"rates\", \"$1\", $2, $3, '"$Ns"', '"$scenes"', '"$images"'" > "'"$out"'/group_$0.txt"'

echo "False-alarm rate of VORAL_calibrate(patch, N, pfa) on simulated correlated speckle"
echo "($scenes patches a group, $images fresh 1024 x 1024 images; plain: VORAL_threshold with VORAL_looks)"
run '"header"'
for i in $(seq 1 ${#groups[@]}); do cat "$out/group_$i.txt"; done | tee "$out/all.txt"
rows=$(wc -l < "$out/all.txt")
failed=$(grep -c ' no$' "$out/all.txt" || true)
imprecise=$(grep -c ' imprecise$' "$out/all.txt" || true)
refused=$(grep -c ' refused$' "$out/all.txt" || true)
echo "$rows rows: $failed outside x0.8..x1.25, $imprecise too imprecise to judge, $refused refused;" \
     "$(( $(date +%s) - start )) s"
[ "$failed" -eq 0 ]
