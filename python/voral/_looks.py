"""voral.looks: the equivalent number of looks of a flat patch of amplitudes,
a port of VORAL_looks.m (the same value to rounding, the same errors and
warnings; the derivation is in that file's help and docs/threshold-method.md)."""

import math
import warnings

import numpy as np
from scipy.special import polygamma, psi

from ._warnings import NotSpeckleWarning

_EPS = np.finfo(float).eps

_NEGATIVE_MESSAGE = (
    "The amplitudes hold negative values: they look like dB values or data with "
    "its mean removed, not amplitudes. Pass amplitudes: 10**(x/20) for dB values "
    "x, sqrt(I) for intensities I")
_MISFIT_MESSAGE = (
    "The values do not spread as speckle amplitudes do, so the looks mean little: "
    "pass amplitudes (sqrt(I) for intensities I, 10**(x/20) for dB values x) of a "
    "region without edges, targets or texture")


def _mean(x):
    # Summed in order, one value after another, as Octave's sum adds: the
    # flat-region difference D is a small remainder of larger sums, and a
    # different order of the additions moves its last digits.
    return np.add.accumulate(x)[-1] / x.size


def _log(x):
    # The C library's logarithm, which Octave calls, element by element:
    # NumPy's vector logarithm may differ from it in the last bit.
    return np.fromiter(map(math.log, x), dtype=float, count=x.size)


def _look_gap(L):
    """f = log(L) - psi(L) and its derivative; for large L their asymptotic
    series, where the direct difference would lose its digits."""
    if L < 20:
        return math.log(L) - psi(L), 1 / L - polygamma(1, L)
    r = 1 / L
    r2 = r * r
    f = r / 2 + r2 * (1 / 12 - r2 * (1 / 120 - r2 * (1 / 252 - r2 * (1 / 240 - r2 / 132))))
    df = -r2 / 2 - r2 * r * (1 / 6 - r2 * (1 / 30 - r2 * (1 / 42 - r2 * (1 / 30 - r2 * 5 / 66))))
    return f, df


def _solve_looks(D):
    """The root L of log(L) - psi(L) = D, by a safeguarded Newton iteration in
    y = log(L) on g(y) = log(f(exp(y))) - log(D), which falls strictly."""
    logD = math.log(D)

    def g(y):
        return math.log(_look_gap(math.exp(y))[0]) - logD

    y = math.log((3 - D + math.sqrt((D - 3) ** 2 + 24 * D)) / (12 * D))
    lo = y - 0.1
    while g(lo) <= 0:
        lo -= 1
    hi = y + 0.1
    while g(hi) >= 0:
        hi += 1
    for _ in range(100):
        gy = g(y)
        if gy == 0:
            break
        if gy > 0:
            lo = y
        else:
            hi = y
        Ly = math.exp(y)
        f, df = _look_gap(Ly)
        step = y - gy / (Ly * df / f)
        if not (lo < step < hi):
            step = (lo + hi) / 2
        done = abs(step - y) <= 4 * _EPS * max(1.0, abs(y))
        y = step
        if done:
            break
    return math.exp(y)


def _cumulant_gap_variance(L):
    """m times the asymptotic variance of var(log(I)) - psi(1, L) on m Gamma
    intensities of shape L, L the maximum-likelihood estimate."""
    if L < 100:
        df = _look_gap(L)[1]
        return polygamma(3, L) + 2 * polygamma(1, L) ** 2 + polygamma(2, L) ** 2 / df
    r = 1 / L
    return r ** 3 * (2 / 3 + r * (23 / 18 + r * 157 / 135))


def looks(amplitude):
    """The equivalent number of looks of a flat patch of amplitudes, and its
    standard error, as VORAL_looks.

    L is the maximum-likelihood shape of the intensities amplitude**2 taken
    as Gamma-distributed: the root of log(L) - psi(L) = D, with D the
    statistic that voral.classify computes, log(mean(I)) - mean(log(I)),
    over the whole patch. Pass L to voral.threshold. The brightness does not
    matter.

    Parameters
    ----------
    amplitude : array_like of float64 or float32, any shape
        At least two values, each positive and finite, from a region without
        edges, targets or texture.

    Returns
    -------
    (L, se) : two floats, the looks and their standard error,
        sqrt(L / (m * (L * psi'(L) - 1))) for m values (0.27 % of L on a
        512-by-512 patch of 4 looks; too small where neighbouring values are
        correlated).

    Raises
    ------
    TypeError
        "The amplitudes must be a real, full, floating-point array"
    ValueError
        "At least two values are required"; "The amplitudes must be positive
        and finite" (a value <= 0, NaN or Inf); "The region is flat: its looks
        are infinite" (all values equal).

    Warns
    -----
    NotSpeckleWarning
        Before the error, when a value is negative (dB values or data with its
        mean removed); and, with the result, when the patch holds 100 values
        or more whose spread of log-intensities differs from the one L implies
        by more than 4.5 standard errors: intensities passed as amplitudes, dB
        values, edges, targets or texture. Silence it with
        warnings.simplefilter("ignore", voral.NotSpeckleWarning).

    Examples
    --------
    >>> import numpy as np
    >>> import voral
    >>> L, se = voral.looks(np.array([1.0, 2.0]))
    >>> print(f"{L:.12f}")
    2.394166618060
    >>> rng = np.random.default_rng(1)
    >>> I = rng.gamma(3.0, 10 / 3, size=(512, 512))   # 3-look intensities, mean 10
    >>> L, se = voral.looks(np.sqrt(I))               # amplitudes: about 3
    >>> print(f"{L:.2f} {se:.3f}")
    3.01 0.008
    >>> import warnings
    >>> with warnings.catch_warnings(record=True) as caught:
    ...     warnings.simplefilter("always")
    ...     Lwrong, _ = voral.looks(I)                # intensities: wrong, and warned
    >>> print(f"{Lwrong:.2f}", caught[0].category.__name__)
    0.92 NotSpeckleWarning
    """
    A = np.asarray(amplitude)
    if A.dtype.kind != "f" or A.dtype.itemsize not in (4, 8):
        raise TypeError("The amplitudes must be a real, full, floating-point array")
    if A.size < 2:
        raise ValueError("At least two values are required")
    A = A.astype(float, order="F").ravel(order="F")
    if not np.all((A > 0) & (A < np.inf)):
        if np.any(A < 0):
            warnings.warn(_NEGATIVE_MESSAGE, NotSpeckleWarning, stacklevel=2)
        raise ValueError("The amplitudes must be positive and finite")

    d = 2 * _log(A)
    d = d - _mean(d)
    top = d.max()
    D = math.log1p(_mean(np.expm1(d - top))) + top - _mean(d)
    if not D > 8 * _EPS * np.abs(d).max():
        raise ValueError("The region is flat: its looks are infinite")
    L = _solve_looks(D)
    m = A.size
    if m >= 100:
        z = (_mean(d ** 2) - polygamma(1, L)) / math.sqrt(_cumulant_gap_variance(L) / m)
        if abs(z) > 4.5:
            warnings.warn(_MISFIT_MESSAGE, NotSpeckleWarning, stacklevel=2)
    df = _look_gap(L)[1]
    se = math.sqrt(-1 / (m * df))
    return float(L), float(se)
