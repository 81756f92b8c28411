"""The array arguments: float64 or float32, real, in the machine's byte
order; anything else is refused with an error that names the argument."""

import numpy as np


def float_array(value, name):
    """value as a float64 or float32 ndarray, without a copy where it is
    one already (arrays of the other byte order are copied into the
    machine's); TypeError naming the argument for any other type."""
    array = np.asarray(value)
    kind, size = array.dtype.kind, array.dtype.itemsize
    if kind == "c":
        raise TypeError("The argument '%s' must be real, not complex" % name)
    if kind != "f" or size not in (4, 8):
        raise TypeError("The argument '%s' must be float64 or float32, not %s"
                        % (name, array.dtype))
    if not array.dtype.isnative:
        array = array.astype(array.dtype.newbyteorder("="))
    return array


def image_array(value, name="image"):
    """float_array, which must also have two indices (ValueError)."""
    array = float_array(value, name)
    if array.ndim != 2:
        raise ValueError("The argument '%s' must be 2-D, not %d-D" % (name, array.ndim))
    return array
