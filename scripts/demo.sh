#!/usr/bin/env bash
# The main job: installs what is missing of the main set of packages only
# (scripts/setup.sh without --tests), builds the MEX functions (and the
# Octave package; no tests, no benchmarks: scripts/build.sh), and runs the
# demonstration in Octave. Pictures go to out/demo (or the folder given).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
outdir=$(realpath -m "${1:-$root/out/demo}")
source "$root/scripts/octave_run.sh"
bash "$root/scripts/build.sh"
run_octave --no-gui --no-window-system --norc --quiet --eval \
  "addpath('$build/mex'); addpath('$root/scripts'); voral_demo('$outdir');"
