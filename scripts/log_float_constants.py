#!/usr/bin/env python3
"""Derives the constants of engine/log_float.h and engine/log_float_simd.h.

Prints, as C++ initialisers:
  - the coefficients of the polynomial P with log(m) ~ 2s + s*t*P(t), s = (m-1)/(m+1), t = s*s,
    fitted on the reduced interval, and the relative error of that approximation (with the
    coefficients rounded to double) sampled densely in 60-digit arithmetic;
  - ln 2 in three parts (the first with trailing zeros, so that k * part exactly);
  - 1/(2j+1) as pairs of doubles for the double-double series of the exact path.
Needs python3-mpmath. Run: python3 scripts/log_float_constants.py [number of coefficients, 5]
"""
from fractions import Fraction
import struct
import sys

import mpmath as mp

mp.mp.dps = 60


def f32(bits):
    return Fraction(struct.unpack("<f", struct.pack("<I", bits))[0])


def mpf(x):
    return mp.mpf(x.numerator) / x.denominator if isinstance(x, Fraction) else mp.mpf(x)


def to_double(x):
    """Nearest double to the real x (mpf or Fraction)."""
    return float(x) if isinstance(x, Fraction) else float(mp.mpf(x))


def hexd(d):
    return float.hex(d)


# The reduced mantissa m lies in [M_LO, M_HI]: the float bit patterns 0x3f3504f3 .. 0x3fb504f2.
M_LO = f32(0x3F3504F3)
M_HI = f32(0x3FB504F2)
S_MAX = max(abs((M_LO - 1) / (M_LO + 1)), abs((M_HI - 1) / (M_HI + 1)))
T_MAX = mpf(S_MAX) ** 2 * (1 + mp.mpf(2) ** -40)  # a hair wider than the exact square


def q_exact(t):
    """(2 atanh(sqrt t) - 2 sqrt t) / (sqrt t * t) = sum_{j>=1} 2 t^(j-1) / (2j+1)."""
    t = mp.mpf(t)
    total, term, j = mp.mpf(0), mp.mpf(1), 1
    while True:
        add = 2 * term / (2 * j + 1)
        total += add
        if abs(add) < mp.mpf(10) ** -55:
            return total
        term *= t
        j += 1


def fit(n):
    coeffs, _ = mp.chebyfit(q_exact, [0, T_MAX], n, error=True)
    return [to_double(c) for c in reversed(coeffs)]  # lowest degree first


def rel_error(coeffs, samples=20000):
    """max over t of |t (Q - P)| / (2 atanh(s)/s): the relative error of 2s + s t P(t) in log m."""
    worst = mp.mpf(0)
    for i in range(samples + 1):
        t = T_MAX * mp.mpf(i) / samples
        p = mp.mpf(0)
        for c in reversed(coeffs):
            p = p * t + mp.mpf(c)
        s = mp.sqrt(t)
        w = 2 if t == 0 else 2 * mp.atanh(s) / s
        worst = max(worst, abs(t * (q_exact(t) - p)) / w)
    return worst


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    print(f"// reduced interval: |s| <= {mp.nstr(mpf(S_MAX), 12)}, t <= {mp.nstr(T_MAX, 12)}")
    coeffs = fit(n)
    err = rel_error(coeffs)
    print(f"// P with {n} coefficients: relative error of log m <= 2^{mp.nstr(mp.log(err, 2), 5)}")
    for c in coeffs:
        print(f"    {hexd(c)},  // {c!r}")

    ln2 = mp.log(2)
    hi = Fraction(int(mp.floor(ln2 * 2**44 + mp.mpf("0.5"))), 2**44)
    lo = to_double(ln2 - mpf(hi))
    lo2 = to_double(ln2 - mpf(hi) - mp.mpf(lo))
    print("// ln 2 = hi + lo + lo2, hi a multiple of 2^-44")
    print(f"    {hexd(float(hi))}, {hexd(lo)}, {hexd(lo2)}")

    print("// 1/(2j+1) = hi + lo, j = 0, 1, ...")
    for j in range(24):
        r = Fraction(1, 2 * j + 1)
        h = float(r)
        l = float(r - Fraction(h))
        print(f"    {{{hexd(h)}, {hexd(l)}}},  // 1/{2 * j + 1}")


if __name__ == "__main__":
    main()
