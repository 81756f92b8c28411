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
