"""voral.threshold: the classifier's threshold for a false-alarm rate, a port
of VORAL_threshold.m (the same value to rounding, the same ranges, errors and
warning; the method is in that file's help and docs/threshold-method.md)."""

import math
import numbers
import warnings

import numpy as np
from scipy.optimize import brentq
from scipy.special import erfc, erfcinv, gammaln, polygamma, psi

from ._warnings import RoundingWarning


def _real_scalar(value):
    """value as a float when it is one real, finite number (a Python number,
    a NumPy number or an array of one element, bool included); else None."""
    if isinstance(value, (str, bytes)):
        return None
    if isinstance(value, numbers.Real) and not isinstance(value, np.ndarray):
        try:
            v = float(value)
        except OverflowError:
            return None
    else:
        try:
            array = np.asarray(value)
        except (TypeError, ValueError):
            return None
        if array.dtype.kind not in "biuf" or array.size != 1:
            return None
        v = float(array.reshape(-1)[0])
    return v if math.isfinite(v) else None


def _cgf1(s, n, L):
    """K'(s); K'(0) is the mean of D."""
    return -math.log(n) + psi(n * L - s) - psi(L - s / n)


def _cgf2(s, n, L):
    """K''(s); K''(0) is the variance of D."""
    return polygamma(1, L - s / n) / n - polygamma(1, n * L - s)


def _gauss_legendre(m=24):
    """The m-point Gauss-Legendre rule on [0, 1] (Golub-Welsch)."""
    k = np.arange(1, m)
    beta = k / np.sqrt(4.0 * k ** 2 - 1)
    values, vectors = np.linalg.eigh(np.diag(beta, 1) + np.diag(beta, -1))
    order = np.argsort(values)
    return (values[order] + 1) / 2, vectors[0, order] ** 2


_NODES, _WEIGHTS = _gauss_legendre()


def _excess(s, n, L):
    """s*K'(s) - K(s) >= 0, half the square of the signed root w; near s = 0
    the integral of x*K''(x) from 0 to s by Gauss-Legendre quadrature, where
    the direct difference of large log-gamma values loses its digits."""
    a = n * L
    if abs(s) <= a / 2:
        x = s * _NODES
        k2 = polygamma(1, L - x / n) / n - polygamma(1, n * L - x)
        return s ** 2 * float(np.sum(_WEIGHTS * _NODES * k2))
    K = -s * math.log(n) + gammaln(a) - gammaln(a - s) + n * (gammaln(L - s / n) - gammaln(L))
    return max(s * _cgf1(s, n, L) - K, 0.0)


def _tail_probability(s, n, L):
    """The Lugannani-Rice approximation of P(D >= K'(s))."""
    k2 = _cgf2(s, n, L)
    u = s * math.sqrt(k2)
    if abs(u) < 1e-7:
        # The formula's two terms cancel at s = 0: the mean of the nearby
        # values on either side instead.
        delta = 2e-7 / math.sqrt(_cgf2(0.0, n, L))
        return 0.5 * (_tail_probability(delta, n, L) + _tail_probability(-delta, n, L))
    w = math.copysign(math.sqrt(2 * _excess(s, n, L)), s)
    return 0.5 * erfc(w / math.sqrt(2)) + math.exp(-w ** 2 / 2) / math.sqrt(2 * math.pi) * (
        1 / u - 1 / w)


def _solve(N, L, pfa):
    """The threshold t, the saddlepoint s and the search variable x at which
    it was found, with dt/dx there (how much t moves with the root)."""
    n = float(N) ** 2
    a = n * L

    # The saddlepoint s runs over (-inf, a); it is searched as x with
    # s = a*(1 - exp(-x)), which reaches the pole at s = a only as x -> inf.
    def to_s(x):
        return a * (1 - math.exp(-x))

    log_pfa = math.log(pfa)

    def gap(x):
        return math.log(_tail_probability(to_s(x), n, L)) - log_pfa

    # Start from the normal approximation and widen until the root is
    # bracketed; then the root to full precision.
    scale = 1 / math.sqrt(_cgf2(0.0, n, L))
    z = math.sqrt(2) * erfcinv(2 * pfa)
    x0 = -math.log(1 - min(z * scale / a, 0.5))
    step = max(abs(x0), 0.5 * scale / a)
    lo = x0 - step
    while gap(lo) < 0:
        step *= 2
        lo = x0 - step
    step = max(abs(x0), 0.5 * scale / a)
    hi = x0 + step
    while gap(hi) > 0:
        step *= 2
        hi = x0 + step
    x = brentq(gap, lo, hi, xtol=1e-300, rtol=4 * np.finfo(float).eps, maxiter=500)
    s = to_s(x)
    t = _cgf1(s, n, L)

    # dt/dx = K''(s) ds/dx, ds/dx = a exp(-x).
    return t, s, x, _cgf2(s, n, L) * a * math.exp(-x)


def threshold(N, looks, pfa):
    """The threshold of voral.classify for the false-alarm rate pfa, as
    VORAL_threshold.

    On homogeneous speckle of `looks` looks with independent pixels, the
    fraction of block positions that voral.classify(amplitude, N, t) marks
    True is pfa. The threshold solves P(D >= t) = pfa for the block
    statistic D, with the Lugannani-Rice saddlepoint tail of D's cumulant
    generating function (within 3 % of pfa against the exact tail, within
    0.04 % from N = 7 on).

    Parameters
    ----------
    N : int
        The block side, an integer from 2 to 64 (a float that is one too).
    looks : float
        The speckle's equivalent number of looks, from 0.05 to 1e6, not
        necessarily an integer: voral.looks estimates it on a flat patch.
    pfa : float
        The false-alarm rate, from 1e-6 to 0.5.

    Returns
    -------
    float, the threshold. It falls as pfa grows and as looks grow.

    Raises
    ------
    ValueError
        "The parameter 'N' is not set correctly" (not a real scalar, not an
        integer, or outside 2..64), "The parameter 'looks' is not set
        correctly: a real number from 0.05 to 1e6", "The parameter 'pfa' is
        not set correctly" (not a real scalar or outside 1e-6..0.5).

    Warns
    -----
    RoundingWarning
        The threshold is still returned, but the classifier's
        single-precision comparison can move the rate by more than 10 % (the
        message gives the factor): many looks with large blocks. A smaller N
        or a larger pfa avoids it.

    Examples
    --------
    >>> import voral
    >>> print(f"{voral.threshold(7, 4, 1e-3):.6f}")
    0.223281
    >>> voral.threshold(7, 4, 1e-2) < voral.threshold(7, 4, 1e-3)
    True
    >>> import warnings
    >>> with warnings.catch_warnings(record=True) as caught:
    ...     warnings.simplefilter("always")
    ...     t = voral.threshold(64, 1e4, 1e-3)
    >>> caught[0].category.__name__
    'RoundingWarning'
    """
    Nv = _real_scalar(N)
    if Nv is None or Nv != round(Nv) or Nv < 2 or Nv > 64:
        raise ValueError("The parameter 'N' is not set correctly")
    L = _real_scalar(looks)
    if L is None or not (0.05 <= L <= 1e6):
        raise ValueError(
            "The parameter 'looks' is not set correctly: a real number from 0.05 to 1e6")
    p = _real_scalar(pfa)
    if p is None or not (1e-6 <= p <= 0.5):
        raise ValueError("The parameter 'pfa' is not set correctly")
    t, s, _, _ = _solve(Nv, L, p)
    n = Nv ** 2
    # The classifier compares D + log(n) with the single-precision limit
    # t + log(n), on a grid of step h there; rounding moves the effective
    # threshold by up to about one step, which changes the rate by a factor
    # up to exp(h * lambda), lambda the statistic's density over its tail at
    # t (the saddlepoint density there, over pfa).
    limit = np.float32(t) + np.float32(math.log(n))
    h = float(np.spacing(np.float32(limit)))
    k2 = _cgf2(s, n, L)
    w = math.copysign(math.sqrt(2 * _excess(s, n, L)), s)
    lam = math.exp(-w ** 2 / 2) / math.sqrt(2 * math.pi * k2) / p
    factor = math.exp(h * lam)
    if factor > 1.1:
        warnings.warn(
            "VORAL_classifier's single-precision comparison can move the false-alarm rate "
            "by a factor up to %.3g at N = %d, %g looks and pfa %g" % (factor, int(Nv), L, p),
            RoundingWarning, stacklevel=2)
    return float(t)
