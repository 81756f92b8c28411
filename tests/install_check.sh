#!/usr/bin/env bash
# Installs the build into a temporary folder and calls the functions from
# there, the way a user does after addpath.
set -euo pipefail
build=$1
octave=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
ls "$prefix"
for f in VORAL_classifier.mex VORAL_statistic.mex liftfloor.mex VORAL_classifier.m \
         VORAL_statistic.m liftfloor.m VORAL_looks.m VORAL_threshold.m VORAL_calibrate.m; do
  [ -f "$prefix/$f" ] || { echo "missing $f in the install folder"; exit 1; }
done
"$octave" --no-gui --no-window-system --norc --quiet --eval "
  addpath('$prefix');
  assert (strcmp (which ('VORAL_classifier'), fullfile ('$prefix', 'VORAL_classifier.mex')));
  assert (isequal (VORAL_classifier ([1 1; 1 4], 2, 0.9), logical ([1 1; 1 0])));
  assert (strcmp (which ('VORAL_statistic'), fullfile ('$prefix', 'VORAL_statistic.mex')));
  assert (isequaln (VORAL_statistic ([1 1; 1 4], 2) >= 0.9, logical ([0 0; 0 0])));
  assert (isa (VORAL_statistic ([1 1; 1 4], 2), 'single'));
  assert (isequal (liftfloor ([0 0.5; -3 2]), [0.0625 0.5; 0.0625 2]));
  assert (strcmp (which ('VORAL_threshold'), fullfile ('$prefix', 'VORAL_threshold.m')));
  assert (abs (VORAL_looks ([1 2]) - 2.3941666180604724) < 1e-12);
  t = VORAL_threshold (7, 4, 1e-3);
  assert (t > 0.2 && t < 0.25);
  disp ('installed functions run');
"
