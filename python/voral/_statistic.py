"""voral.statistic: the block statistic of an image of amplitudes."""

from . import _voral
from ._arrays import image_array
from ._scalars import first_element, truncated_to_int


def statistic(image, N):
    """The block statistic of every N-by-N block of a 2-D image, as VORAL_statistic.

    For every block position, log(mean(x**2)) - mean(log(x**2)) of the
    block's values x, from the same single-precision sums as voral.classify:
    the largest float32 value S for which classify marks the position at
    threshold S. At every block position, for every threshold t,

        voral.classify(image, N, t) == (S >= numpy.float32(t))

    bit for bit. The border that no block reaches is NaN here and True in
    the mask; a block that holds a negative value, NaN or an infinity also
    gives NaN here, and False in the mask (S >= t is False for a NaN S).
    The classifier forms D = log(sum(x**2)) - 2 * sum(log(x)) / N**2 in
    single precision; S differs from D - log(N * N) rounded by at most half
    a unit in the last place of D, or one of S where that is larger. The
    value of the block whose top-left element is (i, j) lands at
    (i + N // 2, j + N // 2).

    Parameters
    ----------
    image : 2-D array of float64 or float32
        Amplitudes, read as voral.classify reads them.
    N : int
        The block side, 2 or more, at most the image's rows and columns.

    Returns
    -------
    numpy.ndarray of float32, of the image's shape (Fortran order for a
    Fortran-ordered image, C order otherwise).

    Raises
    ------
    TypeError, ValueError
        As voral.classify, for the image and N.

    Examples
    --------
    >>> import numpy as np
    >>> import voral
    >>> rng = np.random.default_rng(3)
    >>> A = np.sqrt(rng.gamma(4.0, 0.25, size=(256, 256)))   # 4-look amplitudes
    >>> S = voral.statistic(A, 7)
    >>> S.dtype, bool(np.isnan(S[:3]).all()), bool(np.isnan(S[3:-3, 3:-3]).any())
    (dtype('float32'), True, False)
    >>> t = voral.threshold(7, 4, 1e-3)
    >>> inner = (slice(3, -3), slice(3, -3))
    >>> bool((voral.classify(A, 7, t)[inner] == (S[inner] >= np.float32(t))).all())
    True
    """
    image = image_array(image)
    n = truncated_to_int(first_element(N, "N"))
    if n < 2:
        raise ValueError("The parameter 'N' is not set correctly")
    if image.shape[0] < n or image.shape[1] < n:
        raise ValueError("The image is not valid")
    return _voral.statistic(image, n)
