#!/usr/bin/env bash
# Checks that the MEX files in a folder are the ones Octave calls there and
# give the CMake-built ones' results, bit for bit, on a few inputs with zeros,
# NaN and negative values, and raise errors with the function's identifier.
# Usage: compare_with_cmake_build.sh CMAKE_MEX_DIR OTHER_MEX_DIR OCTAVE
set -euo pipefail
reference=$1
other=$2
octave=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { "$octave" --no-gui --no-window-system --norc --quiet --eval "$1"; }
inputs="rand ('seed', 3); x = -log (rand (45, 38)); x(5, 5) = 0; x(9, 20) = NaN; y = [x; -x];"
compute="m3 = VORAL_classifier (x, 3, 1); m6 = VORAL_classifier (y, 6, 0.5);
         m8 = VORAL_classifier (y, 8, 0.5); b = liftfloor (y);
         s5 = VORAL_statistic (y, 5); s5(isnan (s5)) = NaN; s5 = typecast (s5(:), 'uint32');"
run "addpath('$reference'); $inputs $compute save ('-binary', '$work/cmake.bin', 'm3', 'm6', 'm8', 'b', 's5');"
run "
  addpath('$other'); $inputs
  assert (strcmp (which ('VORAL_classifier'), '$other/VORAL_classifier.mex'));
  assert (strcmp (which ('VORAL_statistic'), '$other/VORAL_statistic.mex'));
  assert (strcmp (which ('liftfloor'), '$other/liftfloor.mex'));
  ref = load ('$work/cmake.bin');
  $compute
  assert (isequal (m3, ref.m3) && isequal (m6, ref.m6) && isequal (m8, ref.m8), 'classifier results differ');
  assert (isequal (typecast (b(:), 'uint64'), typecast (ref.b(:), 'uint64')), 'liftfloor results differ');
  assert (isequal (s5, ref.s5), 'statistic results differ');
  assert (islogical (m3) && any (m3(:)) && ! all (m3(:)));
  try
    VORAL_classifier (x, 1, 0);
    error ('no error');
  catch e
    assert (e.identifier, 'ToolboxKestro:ZELM:VORAL_classifier');
  end
"
