"""Homogeneity masks for speckled radar images.

- classify(image, N, threshold): the mask of heterogeneous block positions;
- statistic(image, N): the block statistic that classify compares;
- threshold(N, looks, pfa): the threshold for a false-alarm rate;
- looks(amplitude): the number of looks of a flat patch, and its standard error;
- liftfloor(A): zeros and negative values raised to a small power-of-two floor.

classify, statistic and liftfloor run the same compiled core as the MEX functions
VORAL_classifier, VORAL_statistic and liftfloor, with the GIL released; threshold and looks
are Python ports of VORAL_threshold.m and VORAL_looks.m.
"""

from ._warnings import NotSpeckleWarning, RoundingWarning
from ._classifier import classify
from ._floorclamp import liftfloor
from ._looks import looks
from ._statistic import statistic
from ._threshold import threshold

__all__ = ["classify", "statistic", "liftfloor", "looks", "threshold", "NotSpeckleWarning",
           "RoundingWarning"]
