#!/usr/bin/env bash
# Builds both functions with the MATLAB-language build script under Octave's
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
inputs="rand ('seed', 3); x = -log (rand (40, 37)); x(5, 5) = 0; x(9, 20) = NaN; y = [x; -x];"
compute="m3 = VORAL_classifier (x, 3, 1); m6 = VORAL_classifier (y, 6, 0.5); b = liftfloor (y);"
run "addpath('$mexdir'); $inputs $compute save ('-binary', '$work/cmake.bin', 'm3', 'm6', 'b');"
run "
  addpath('$work/mex'); $inputs
  assert (strcmp (which ('VORAL_classifier'), '$work/mex/VORAL_classifier.mex'));
  ref = load ('$work/cmake.bin');
  $compute
  assert (isequal (m3, ref.m3) && isequal (m6, ref.m6), 'classifier results differ');
  assert (isequal (typecast (b(:), 'uint64'), typecast (ref.b(:), 'uint64')), 'liftfloor results differ');
  assert (islogical (m3) && any (m3(:)) && ! all (m3(:)));
  disp ('script-built MEX files agree with the CMake build');
"
bash "$root/tests/check_exports.sh" "$work/mex/VORAL_classifier.mex"
bash "$root/tests/check_exports.sh" "$work/mex/liftfloor.mex"
bash "$root/tests/check_abi_versions.sh" "$work/mex/VORAL_classifier.mex" "$work/mex/liftfloor.mex"
