"""Reading the scalar parameters of a call as the MEX functions read theirs:
the first element of a non-empty real number or array of numbers (bool
included); N truncated toward zero to a 32-bit integer."""

import math
import numbers

import numpy as np


def first_element(value, name):
    """The first element of value as a float.

    TypeError when value is not a real number or array of real numbers,
    ValueError when it is empty, both with the MEX function's message for
    the parameter `name`.
    """
    message = "The parameter '%s' is not set correctly" % name
    if isinstance(value, numbers.Real) and not isinstance(value, np.ndarray):
        try:
            return float(value)
        except OverflowError:
            return math.inf if value > 0 else -math.inf
    if isinstance(value, (str, bytes)):
        raise TypeError(message)
    try:
        array = np.asarray(value)
    except (TypeError, ValueError) as error:
        raise TypeError(message) from error
    if array.dtype.kind not in "biuf":
        raise TypeError(message)
    if array.size == 0:
        raise ValueError(message)
    return float(array.flat[0])


def truncated_to_int(value):
    """value truncated toward zero to a 32-bit signed integer; NaN, the
    infinities and values whose truncation is outside that range give 0."""
    if not (-2147483649.0 < value < 2147483648.0):
        return 0
    return int(value)
