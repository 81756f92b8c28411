#!/usr/bin/env bash
# Validates VORAL_threshold and VORAL_looks on simulated speckle through the
# real VORAL_classifier (see scripts/validate_threshold.m) and prints both
# tables. Builds first if needed. One Octave process per (N, looks, scene)
# case, JOBS at a time (default: the number of processors, at most 8); every
# case has its own seed, so the table does not depend on JOBS. The grid of
# N and looks is of mean intensity 1; many looks with large blocks, and a
# bright scene (mean intensity 1e6) passed as it is and normalised, are
# added. Then times VORAL_threshold over the corners of its range. Exits
# non-zero when a case is outside its bound (a case warned of is expected to
# warn instead). Takes about 15 minutes with 8 processes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
Ns=(2 3 5 7 11 21)
looks=(1 2.5 4 16 100)
# The looks table adds the corners of VORAL_threshold's range.
looklist=(0.3 0.5 "${looks[@]}" 1000 3000)
# Beyond the grid: "N looks scene".
extra=("31 1000 unit" "64 100 unit" "64 1000 unit")
for c in "7 4" "21 1000" "31 1000" "64 100" "64 1000"; do
  extra+=("$c bright" "$c normalised")
done

if [ ! -f "$build/mex/VORAL_classifier.mex" ] || [ ! -f "$build/mex/VORAL_threshold.m" ]; then
  bash "$root/scripts/build.sh" >/dev/null
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

source "$root/scripts/octave_run.sh"
run() {
  run_octave --no-gui --no-window-system --norc --quiet --eval \
    "addpath('$build/mex'); addpath('$root/scripts'); validate_threshold($1);"
}
export -f run run_octave
export build root voral_octave_exit_line

start=$(date +%s)
cases=()
for N in "${Ns[@]}"; do
  for L in "${looks[@]}"; do cases+=("$N $L unit"); done
done
cases+=("${extra[@]}")
# The slowest (the largest blocks) first.
printf '%s\n' "${cases[@]}" | sort -k1,1nr -s |
  xargs -P "$jobs" -L 1 bash -c 'run "\"pfa\", $0, $1, \"$2\"" > "'"$out"'/pfa_$0_$1_$2.txt"'

echo "False-alarm rate of VORAL_threshold(N, looks, pfa) on simulated speckle"
run '"header-pfa"'
for c in "${cases[@]}"; do
  set -- $c
  cat "$out/pfa_$1_$2_$3.txt"
done | tee "$out/pfa.txt"
echo
echo "VORAL_looks on a 512-by-512 region of simulated speckle"
run '"header-looks"'
run "\"looks\", [], [${looklist[*]}]" | tee "$out/looks.txt"
echo

run '"timing"'
rows=$(cat "$out/pfa.txt" "$out/looks.txt" | wc -l)
# Three rates per case, four up to N = 7; one looks row per looks.
expected=${#looklist[@]}
for c in "${cases[@]}"; do
  set -- $c
  expected=$(( expected + ($1 <= 7 ? 4 : 3) ))
done
failed=$(cat "$out/pfa.txt" "$out/looks.txt" | { grep -c ' no$' || true; })
warned=$(grep -c ' warned:' "$out/pfa.txt" || true)
imprecise=$(grep -c ' imprecise$' "$out/pfa.txt" || true)
echo "$warned rows where VORAL_threshold warned of the single-precision comparison"
echo "$imprecise rows too imprecise to judge (relative standard error 3 % or more)"
echo "$rows rows, $failed outside their bound, $(( $(date +%s) - start )) s"
[ "$rows" -eq "$expected" ] && [ "$failed" -eq 0 ]
