"""voral.liftfloor: zeros and negative values raised to a small floor."""

import numpy as np

from . import _voral
from ._arrays import float_array


def liftfloor(A):
    """Every element below the floor raised to it, as the MEX function liftfloor.

    The floor is a power of two derived from the smallest positive element
    m of A in single precision: 2**(e0 - 2) for m's binary exponent
    e0 >= -22 (2**min(e0, -24) below that). Every other element comes back
    in single precision. Use it on intensities before their logarithm, or
    before voral.classify: np.sqrt(voral.liftfloor(I)).

    Parameters
    ----------
    A : array of float64 or float32, any shape (0-D and empty included)

    Returns
    -------
    numpy.ndarray of A's shape and dtype: float64 for float64 (the MEX
    function's values bit for bit), float32 for float32 (the same values,
    which single precision holds exactly). C or Fortran order as A's; an
    array that is neither (a strided view) is copied into C order first.
    Elements that are NaN stay NaN; with no positive element nothing is
    raised.

    Raises
    ------
    TypeError
        A not float64 or float32, or complex.

    The GIL is released while the result is computed.

    Examples
    --------
    >>> import numpy as np
    >>> import voral
    >>> voral.liftfloor(np.array([[0, 0.5], [-3, 2]]))
    array([[0.0625, 0.5   ],
           [0.0625, 2.    ]])
    >>> voral.liftfloor(np.array([0, 0.1, 2], dtype=np.float32))
    array([0.015625, 0.1     , 2.      ], dtype=float32)
    >>> print(voral.liftfloor(np.array([0.1]))[0])   # single precision
    0.10000000149011612
    """
    A = float_array(A, "A")
    if not (A.flags.c_contiguous or A.flags.f_contiguous):
        A = np.ascontiguousarray(A)
    return _voral.liftfloor(A)


# The lift's two steps, for lifting an array piece by piece with the floor
# of the whole (voral.dask): liftfloor(A) is
# raise_to_floor(A, floor_for(smallest_positive(A))), and the smallest
# positive value of the whole is the minimum of its pieces'.

def _contiguous(A):
    A = float_array(A, "A")
    if not (A.flags.c_contiguous or A.flags.f_contiguous):
        A = np.ascontiguousarray(A)
    return A


def smallest_positive(A):
    """The smallest positive element of A in single precision (float32(a) > 0),
    as a float; +inf when there is none. NaN is never taken, -0 is not positive.

    >>> import numpy as np
    >>> smallest_positive(np.array([0.0, -1.0, 0.3, 2.0])) == float(np.float32(0.3))
    True
    >>> smallest_positive(np.array([0.0, np.nan]))
    inf
    """
    return _voral.smallest_positive(_contiguous(A))


def floor_for(m):
    """The floor that liftfloor derives from the smallest positive value m
    (rounded to single precision); -inf for m = +inf, which raises nothing.

    >>> floor_for(0.5), floor_for(0.1), floor_for(float("inf"))
    (0.0625, 0.015625, -inf)
    """
    return _voral.floor_for(float(m))


def raise_to_floor(A, floor):
    """A new array of A's shape, dtype and order (C order for a strided view):
    every element rounded to single precision and raised to floor (rounded to
    single precision) where it lies below it; NaN stays, -inf raises nothing.

    >>> import numpy as np
    >>> raise_to_floor(np.array([0.0, -2.0, 0.5]), 0.0625)
    array([0.0625, 0.0625, 0.5   ])
    """
    return _voral.raise_to_floor(_contiguous(A), float(floor))
