#!/usr/bin/env bash
# Validates VORAL_threshold and VORAL_looks on simulated speckle through the
# real VORAL_classifier (see scripts/validate_threshold.m) and prints both
# tables. Builds first if needed. One Octave process per (N, looks) case,
# JOBS at a time (default: the number of processors, at most 8); every case
# has its own seed, so the table does not depend on JOBS. Then times
# VORAL_threshold over the corners of its range. Exits non-zero when a case
# is outside its bound. Takes a few minutes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
Ns=(2 3 5 7 11 21)
looks=(1 2.5 4 16 100)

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
  for L in "${looks[@]}"; do cases+=("$N $L"); done
done
printf '%s\n' "${cases[@]}" |
  xargs -P "$jobs" -L 1 bash -c 'run "\"pfa\", $0, $1" > "'"$out"'/pfa_$0_$1.txt"'

echo "False-alarm rate of VORAL_threshold(N, looks, pfa) on simulated speckle"
run '"header-pfa"'
for c in "${cases[@]}"; do
  set -- $c
  cat "$out/pfa_$1_$2.txt"
done | tee "$out/pfa.txt"
echo
echo "VORAL_looks on a 512-by-512 region of simulated speckle"
run '"header-looks"'
run "\"looks\", [], [${looks[*]}]" | tee "$out/looks.txt"
echo

run '"timing"'
rows=$(cat "$out/pfa.txt" "$out/looks.txt" | wc -l)
expected=$(( ${#Ns[@]} * ${#looks[@]} * 3 + ${#looks[@]} ))
failed=$(cat "$out/pfa.txt" "$out/looks.txt" | { grep -c ' no$' || true; })
echo "$rows rows, $failed outside their bound, $(( $(date +%s) - start )) s"
[ "$rows" -eq "$expected" ] && [ "$failed" -eq 0 ]
