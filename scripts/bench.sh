#!/usr/bin/env bash
# Benchmarks: builds, runs the C++ benchmarks (fast and plain paths side by
# side, the kernels, the conversions and the floor clamp), then times the MEX
# functions against the Octave expressions a user would write instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"
"$build/bench/voral_bench" --benchmark_min_time=0.3 "$@"
octave --no-gui --no-window-system --norc --quiet --eval \
  "addpath('$build/mex'); addpath('$root/bench'); octave_timing();"
