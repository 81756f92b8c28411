#!/usr/bin/env bash
# Builds the MEX functions with the MATLAB-language build script under Octave's
# mex, and checks that they give the same results as the CMake-built ones,
# export only mexFunction and need no newer C++ runtime than older hosts.
set -euo pipefail
root=$1
mexdir=$2
octave=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { "$octave" --no-gui --no-window-system --norc --quiet --eval "$1"; }
(cd "$work" && run "addpath('$root/scripts'); build_voral_mex('$work/mex');")
bash "$root/tests/compare_with_cmake_build.sh" "$mexdir" "$work/mex" "$octave"
echo "script-built MEX files agree with the CMake build"
bash "$root/tests/check_exports.sh" "$work/mex/VORAL_classifier.mex"
bash "$root/tests/check_exports.sh" "$work/mex/VORAL_statistic.mex"
bash "$root/tests/check_exports.sh" "$work/mex/liftfloor.mex"
bash "$root/tests/check_abi_versions.sh" "$work/mex/VORAL_classifier.mex" "$work/mex/VORAL_statistic.mex" \
  "$work/mex/liftfloor.mex"
