"""The warnings of the package voral, each a class of its own."""


class RoundingWarning(UserWarning):
    """voral.threshold: the classifier's single-precision comparison can move
    the false-alarm rate by more than 10 % (many looks with large blocks)."""


class NotSpeckleWarning(UserWarning):
    """voral.looks: the values do not spread as speckle amplitudes do (or hold
    negative values), so the looks mean little."""
