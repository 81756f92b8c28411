#!/usr/bin/env bash
# Installs the Octave package into a temporary prefix with pkg, loads it,
# calls both functions (and their help), and uninstalls it.
set -euo pipefail
archive=$1
octave=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cd "$prefix"
HOME="$prefix" "$octave" --no-gui --no-window-system --norc --quiet --eval "
  pkg prefix '$prefix/pkg' '$prefix/pkg-arch';
  pkg local_list '$prefix/octave_packages';
  pkg install -local '$archive';
  pkg load voral;
  assert (! isempty (strfind (which ('VORAL_classifier'), '$prefix')));
  assert (isequal (VORAL_classifier ([1 1; 1 4], 2, 0.9), logical ([1 1; 1 0])));
  assert (isequal (liftfloor ([0 0.5; -3 2]), [0.0625 0.5; 0.0625 2]));
  assert (! isempty (strfind (evalc ('help liftfloor'), 'B = liftfloor(A)')));
  assert (! isempty (strfind (which ('VORAL_threshold'), '$prefix')));
  assert (! isempty (strfind (evalc ('help VORAL_looks'), 'L = VORAL_looks(AMPLITUDE)')));
  assert (abs (VORAL_looks ([1 2]) - 2.3941666180604724) < 1e-12);
  t = VORAL_threshold (7, 4, 1e-3);
  assert (t > 0.2 && t < 0.25);
  try
    VORAL_classifier (1, 2, 3);
  catch e
    assert (e.identifier, 'ToolboxKestro:ZELM:VORAL_classifier');
  end
  pkg unload voral;
  pkg uninstall -local voral;
  names = cellfun (@(p) p.name, pkg ('list'), 'UniformOutput', false);
  assert (! any (strcmp (names, 'voral')), 'the package is gone after uninstall');
  assert (isempty (dir ('$prefix/pkg/voral*')), 'its files are gone');
  disp ('package installed, loaded, called and uninstalled');
"
