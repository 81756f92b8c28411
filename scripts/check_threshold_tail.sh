#!/usr/bin/env bash
# Checks VORAL_threshold's method without simulation: for every N in
# {2, 3, 7, 21, 64}, looks from 0.05 to 1e6 and pfa from 1e-2 to 1e-6, the
# exact tail probability of the statistic at the returned threshold, by
# numerical inversion of its moment generating function in mpmath
# (scripts/threshold_tail.py; Debian's python3-mpmath), must be within 3 % of
# pfa, and two integration paths must agree to 1e-8. Prints one row per case
# and a summary; exits non-zero when a case fails. Builds first if needed.
# About a minute with 8 processes (JOBS). With --quick, only the corners
# (N in {2, 7, 64}, looks 0.05, 4 and 1e6, pfa 1e-2 and 1e-6: a few seconds,
# as the test suite runs it). MEX_DIR and OCTAVE name the folder holding
# VORAL_threshold.m and the Octave to run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mexdir=${MEX_DIR:-$build/mex}
octave=${OCTAVE:-octave}
jobs=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
Ns="2 3 7 21 64"
looks="0.05 0.1 0.3 0.5 1 2 4 10 30 100 300 1000 3000 1e4 1e5 1e6"
pfas="1e-2 1e-3 1e-4 1e-5 1e-6"
if [ "${1:-}" = "--quick" ]; then
  Ns="2 7 64"
  looks="0.05 4 1e6"
  pfas="1e-2 1e-6"
fi
python=python3
# The Debian interpreter, where mpmath is installed, before any other first
# on PATH.
if [ -x /usr/bin/python3 ]; then python=/usr/bin/python3; fi

if [ ! -f "$mexdir/VORAL_threshold.m" ]; then
  bash "$root/scripts/build.sh" >/dev/null
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$octave" --no-gui --no-window-system --norc --quiet --eval "
  addpath('$mexdir');
  warning('off', 'ToolboxKestro:ZELM:VORAL_threshold:rounding');
  for N = [$Ns]
    for L = [$looks]
      for p = [$pfas]
        printf('%d %.17g %g %.17g\n', N, L, p, VORAL_threshold(N, L, p));
      end
    end
  end" 2> >(grep -v 'ignoring const execution_exception' >&2) > "$out/thresholds.txt"

start=$(date +%s)
printf '%3s %8s %7s %24s %16s %11s %9s\n' N looks pfa threshold "exact tail" "vs pfa" paths
"$python" "$root/scripts/threshold_tail.py" "$jobs" < "$out/thresholds.txt" | tee "$out/tails.txt"
awk -v seconds=$(( $(date +%s) - start )) '
  { rel = $6; sub(/%/, "", rel); rel += 0; a = rel < 0 ? -rel : rel
    if (a > worst) { worst = a; w = $1 " " $2 " " $3 " (" $6 ")" }
    if ($1 >= 7 && a > worst7) worst7 = a
    if ($7 + 0 > paths) paths = $7 + 0
    if (a > 3 || $7 + 0 > 1e-8) bad++ }
  END { printf "%d cases, %d outside 3 %% or with paths apart; worst %s; from N = 7 on within %.4f %%; paths agree to %.2g; %d s\n",
               NR, bad, w, worst7, paths, seconds
        exit bad > 0 || NR == 0 }' "$out/tails.txt"
