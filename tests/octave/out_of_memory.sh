#!/usr/bin/env bash
# An allocation that fails inside a function is reported as an error, and
# the Octave session goes on: the classifier's and the statistic's own
# allocations with the function's identifier, the result array of liftfloor
# (its only allocation) by the host that creates it.
# Runs Octave with its address space limited to 1.8 GiB.
set -euo pipefail
octave=$1
mexdir=$2
ulimit -v $((1800 * 1024))
"$octave" --no-gui --no-window-system --norc --quiet --eval "
  addpath('$mexdir');
  x = rand (2, 4e7);   % 640 MB: its rings and views cannot be allocated as well
  try
    m = VORAL_classifier (x, 2, 0);
    error ('no error from the classifier');
  catch e
    assert (e.identifier, 'ToolboxKestro:ZELM:VORAL_classifier');
    assert (e.message, 'VORAL_classifier: Out of memory: the array is too large for this function.');
  end
  try
    S = VORAL_statistic (x, 2);
    error ('no error from the statistic');
  catch e
    assert (e.identifier, 'ToolboxKestro:ZELM:VORAL_statistic');
    assert (e.message, 'VORAL_statistic: Out of memory: the array is too large for this function.');
  end
  clear x;
  y = zeros (1.5e8, 1);   % 1.2 GB: a result of the same size does not fit beside it
  try
    b = liftfloor (y);
    error ('no error from liftfloor');
  catch e
    assert (strncmp (e.message, 'liftfloor: ', 11), e.message);
    assert (! isempty (strfind (e.message, 'memory')), e.message);
  end
  clear y;
  assert (isequal (VORAL_classifier ([1 1; 1 4], 2, 0.9), logical ([1 1; 1 0])));
  assert (isequal (liftfloor ([0 1]), [0.25 1]));
  assert (isa (VORAL_statistic ([1 1; 1 4], 2), 'single'));
  disp ('every function reported the failed allocation and still works');
"
