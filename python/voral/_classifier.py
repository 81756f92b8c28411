"""voral.classify: the homogeneity mask of an image of amplitudes."""

from . import _voral
from ._arrays import image_array
from ._scalars import first_element, truncated_to_int


def classify(image, N, threshold):
    """The homogeneity mask of a 2-D image of amplitudes, as VORAL_classifier.

    An N-by-N block slides over the image; for every position the block
    statistic log(mean(x**2)) - mean(log(x**2)) of its values x is compared
    with `threshold`, in single precision: True (heterogeneous: an edge, a
    point target, texture) where it reaches the threshold, False
    (homogeneous) where it does not. The decision of the block whose
    top-left element is (i, j) lands at (i + N // 2, j + N // 2); the
    border that no block reaches is True.

    Parameters
    ----------
    image : 2-D array of float64 or float32
        Amplitudes (not intensities, not dB). float64 values are rounded to
        single precision, as the MEX function rounds them; float32 values
        are taken as they are. Any layout is read in place, without a copy
        of the image: C or Fortran order, slices, negative strides.
    N : int
        The block side, 2 or more, at most the image's rows and columns
        (a float is truncated toward zero, as the MEX function does).
    threshold : float
        The threshold, rounded to single precision; voral.threshold gives
        it for a false-alarm rate.

    Returns
    -------
    numpy.ndarray of bool, of the image's shape (Fortran order for a
    Fortran-ordered image, C order otherwise).

    Raises
    ------
    TypeError
        image not float64 or float32, or complex; N or threshold not a real
        number ("The parameter 'N' is not set correctly").
    ValueError
        image not 2-D; N below 2, NaN, infinite or empty ("The parameter
        'N' is not set correctly"); threshold empty; fewer rows or columns
        than N ("The image is not valid").

    The GIL is released while the mask is computed, so that calls from
    several threads run side by side.

    Examples
    --------
    >>> import numpy as np
    >>> import voral
    >>> voral.classify(np.array([[1.0, 1.0], [1.0, 4.0]]), 2, 0.9)
    array([[ True,  True],
           [ True, False]])

    On 4-look speckle with a step, at the threshold for a 0.1 % false-alarm
    rate, the flat left half is marked about that often and the step
    nearly everywhere:

    >>> rng = np.random.default_rng(7)
    >>> I = rng.gamma(4.0, 0.25, size=(512, 512))   # intensities, mean 1
    >>> I[:, 256:] *= 4.0                           # a step at column 256
    >>> mask = voral.classify(np.sqrt(I), 7, voral.threshold(7, 4, 1e-3))
    >>> mask.shape, mask.dtype
    ((512, 512), dtype('bool'))
    >>> print(round(100 * mask[3:-3, 3:240].mean(), 1))   # % of the flat half
    0.1
    >>> print(round(100 * mask[3:-3, 255].mean()))        # % along the step
    100
    """
    image = image_array(image)
    n = truncated_to_int(first_element(N, "N"))
    if n < 2:
        raise ValueError("The parameter 'N' is not set correctly")
    t = first_element(threshold, "threshold")
    if image.shape[0] < n or image.shape[1] < n:
        raise ValueError("The image is not valid")
    return _voral.classify(image, n, t)
