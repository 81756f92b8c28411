"""The inputs of tests/cpp/golden_results_test.cpp, made again in Python:
the same generator (NumPy's RandomState is the Mersenne Twister that
std::mt19937 is, seeded the same way from a 32-bit seed), the same float32
arithmetic in the same order, and the correctly rounded single-precision
logarithm (the double logarithm rounded once, which agrees with it but for
inputs rarer than any of these), so that the recorded hashes apply."""

import math

import numpy as np

# The recorded hashes of golden_results_test.cpp (kMaskHash, kClampHash).
MASK_HASH = 0xDAD6EBA2E9F79C67
CLAMP_HASH = 0x76922A63641AAEC8

_F = np.float32
_SPECIALS = [_F(0.0), _F(-1.0), _F(np.nan), _F(np.inf), _F(1e-30)]


def log_float(x):
    """ln x correctly rounded to single precision, for a float32 x."""
    x = float(x)
    if math.isnan(x) or x < 0:
        return _F(np.nan)
    if x == 0:
        return _F(-np.inf)
    if math.isinf(x):
        return _F(np.inf)
    return _F(math.log(x))


class Bits:
    """The generator's 32-bit outputs in order."""

    def __init__(self, seed):
        self._state = np.random.RandomState(seed)
        self._buffer = np.empty(0, dtype=np.uint32)
        self._next = 0

    def __call__(self):
        if self._next == self._buffer.size:
            self._buffer = self._state.randint(0, 2 ** 32, size=65536, dtype=np.uint32)
            self._next = 0
        value = int(self._buffer[self._next])
        self._next += 1
        return value


def scene(rows, cols, seed, scale, special_rate):
    """Amplitudes of 4-look speckle, four times brighter in intensity from the
    middle column on, with specials at special_rate per 2**16."""
    rng = Bits(seed)
    scale = _F(scale)
    image = np.empty((rows, cols), dtype=np.float32)
    for r in range(rows):
        for c in range(cols):
            intensity = _F(0.0)
            for _ in range(4):
                unit = _F((rng() >> 8) + 1) * _F(1.0 / 16777216.0)
                intensity = intensity + -log_float(unit)
            intensity = intensity * _F(0.25) * (_F(4.0) if c >= cols // 2 else _F(1.0))
            v = np.sqrt(intensity) * scale
            if (rng() & 0xFFFF) < special_rate:
                v = _SPECIALS[rng() % 5]
            image[r, c] = v
    return image


def scenes():
    return [scene(61, 133, 1, 1.0, 0), scene(47, 90, 2, 1.0, 900),
            scene(40, 77, 3, 1e17, 0), scene(40, 77, 4, 3e-18, 0)]


def block_statistic(image, N, i, j):
    """D of the block at (i, j), summed in row-major order in single precision."""
    n2 = _F(N * N)
    sum_sq = _F(0.0)
    sum_log = _F(0.0)
    for r in range(N):
        for c in range(N):
            x = image[i + r, j + c]
            sum_sq = sum_sq + x * x
            sum_log = sum_log + log_float(x)
    with np.errstate(invalid="ignore"):
        return log_float(sum_sq) - (sum_log * _F(2.0)) / n2


def thresholds(image, N):
    """Round thresholds, and ones that put the limit exactly on the statistic
    of a few positions."""
    result = [_F(0.05), _F(0.2)]
    rows, cols = image.shape
    for pick in range(3):
        i = (pick * 7) % (rows - N + 1)
        j = (pick * 13) % (cols - N + 1)
        result.append(block_statistic(image, N, i, j) - log_float(_F(N * N)))
    return result


def fnv1a(chunks):
    """FNV-1a over the bytes of the chunks, in order."""
    value = 14695981039346656037
    for chunk in chunks:
        for byte in bytes(chunk):
            value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return value


def binary_exponent(m):
    """floor(logFloat(m) / ln 2) in double precision, the floor rule's e0."""
    return math.floor(float(log_float(m)) / math.log(2.0))
