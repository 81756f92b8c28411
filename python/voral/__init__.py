"""Homogeneity masks for speckled radar images.

- classify(image, N, threshold): the mask of heterogeneous block positions;
- threshold(N, looks, pfa): the threshold for a false-alarm rate;
- looks(amplitude): the number of looks of a flat patch, and its standard error;
- liftfloor(A): zeros and negative values raised to a small power-of-two floor.

classify and liftfloor run the same compiled core as the MEX functions
VORAL_classifier and liftfloor, with the GIL released; threshold and looks
are Python ports of VORAL_threshold.m and VORAL_looks.m.
"""

from ._warnings import NotSpeckleWarning, RoundingWarning
from ._classifier import classify
from ._floorclamp import liftfloor
from ._looks import looks
from ._threshold import threshold

# voral.statistic(image, N), the block statistic as a float32 image with a
# NaN border, joins these once the core's computeBlockStatistic is in
# classifier/: bound in src/voral_module.cpp, wrapped in _classifier.py.

__all__ = ["classify", "liftfloor", "looks", "threshold", "NotSpeckleWarning",
           "RoundingWarning"]
