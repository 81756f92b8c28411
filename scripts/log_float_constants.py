#!/usr/bin/env python3
"""Derives the constants of engine/log_float_core.h, engine/log_float_quotient.h and
engine/log_float.cpp.

Prints, as C++ initialisers:
  - the reduced interval: the float bits kReducedLowBits of its lower end, placed so that 1.0
    lies inside one of the table's intervals, where the reciprocal is 1;
  - the table: for each of the 2^TABLE_BITS intervals that the top bits of the reduced
    mantissa select, a reciprocal c of 17 significant bits (so that m * c is exact in double
    and r = m c - 1 is exact) and ln(1/c) rounded to double;
  - the coefficients of Q with log1p(r) ~ r + r^2 Q(r), fitted on the union of the intervals
    of r, and the relative error of that approximation (the coefficients as stored) sampled on
    every interval in 60-digit arithmetic;
  - the factors by which a relative error of ln(1/c) or of log1p(r) can grow in
    ln m = ln(1/c) + log1p(r), over every interval, and the error bound that the midpoint test
    of log_float_core.h rests on;
  - for the quotient form: the coefficients of P with log(m) ~ 2s + s*t*P(t), s = (m-1)/(m+1),
    t = s*s, fitted on its reduced interval, and the relative error of that approximation (with
    the coefficients rounded to double) sampled densely in 60-digit arithmetic;
  - ln 2 in three parts (the first with trailing zeros, so that k * part exactly);
  - 1/(2j+1) as pairs of doubles for the double-double series of the exact path, and the
    part of that series left out after 19 terms on the reduced interval.
Needs python3-mpmath.
Run: python3 scripts/log_float_constants.py [coefficients of Q, 6] [coefficients of P, 5]
"""
from fractions import Fraction
import struct
import sys

import mpmath as mp

mp.mp.dps = 60

TABLE_BITS = 4
TABLE_SIZE = 1 << TABLE_BITS
SPAN = 1 << (23 - TABLE_BITS)  # float bit patterns per interval
ONE_BITS = 0x3F800000
RECIPROCAL_BITS = 17  # significant bits of each reciprocal: 24 + 17 <= 53
U = mp.mpf(2) ** -53


def f32(bits):
    return Fraction(struct.unpack("<f", struct.pack("<I", bits))[0])


def mpf(x):
    return mp.mpf(x.numerator) / x.denominator if isinstance(x, Fraction) else mp.mpf(x)


def hexd(d):
    return float.hex(d)


def round_bits(x, bits):
    """x (Fraction, positive) rounded to the nearest number of `bits` significant bits."""
    e = 0
    while x * 2**e < 2 ** (bits - 1):
        e += 1
    while x * 2**e >= 2**bits:
        e -= 1
    return Fraction(round(x * 2**e), 2**e)


# 1.0 sits in its interval with the same relative distance to either end (below 1 a float
# step is 2^-24, above 2^-23), and about sqrt(1/2) is the lower end of the reduced interval.
BELOW_ONE = (2 * SPAN) // 3
LOW_BITS = ONE_BITS - BELOW_ONE - (TABLE_SIZE // 2) * SPAN


def intervals():
    """(lowest m, highest m, c) for each table entry."""
    out = []
    for i in range(TABLE_SIZE):
        first = LOW_BITS + i * SPAN
        lo, hi = f32(first), f32(first + SPAN - 1)
        c = Fraction(1) if first <= ONE_BITS < first + SPAN else round_bits(2 / (lo + hi), RECIPROCAL_BITS)
        out.append((lo, hi, c))
    return out


def q_exact(r):
    r = mp.mpf(r)
    if r == 0:
        return mp.mpf(-1) / 2
    return (mp.log1p(r) - r) / (r * r)


def poly(coeffs, r):
    q = mp.mpf(0)
    for c in reversed(coeffs):
        q = q * r + mp.mpf(c)
    return r + r * r * q


# The quotient form's reduced interval: the float bit patterns 0x3f3504f3 .. 0x3fb504f2.
QUOTIENT_LOW_BITS = 0x3F3504F3


def quotient_t_max():
    lo, hi = f32(QUOTIENT_LOW_BITS), f32(QUOTIENT_LOW_BITS + (1 << 23) - 1)
    s_max = max(abs((lo - 1) / (lo + 1)), abs((hi - 1) / (hi + 1)))
    return mpf(s_max), mpf(s_max) ** 2 * (1 + mp.mpf(2) ** -40)  # a hair wider than the square


def atanh_q(t):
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


def quotient_form(n):
    s_max, t_max = quotient_t_max()
    coeffs, _ = mp.chebyfit(atanh_q, [0, t_max], n, error=True)
    coeffs = [float(c) for c in reversed(coeffs)]  # lowest degree first
    worst, samples = mp.mpf(0), 20000
    for i in range(samples + 1):
        t = t_max * mp.mpf(i) / samples
        p = mp.mpf(0)
        for c in reversed(coeffs):
            p = p * t + mp.mpf(c)
        s = mp.sqrt(t)
        w = 2 if t == 0 else 2 * mp.atanh(s) / s
        worst = max(worst, abs(t * (atanh_q(t) - p)) / w)
    print(f"// quotient form: |s| <= {mp.nstr(s_max, 12)}, t <= {mp.nstr(t_max, 12)}")
    print(f"// P with {n} coefficients: relative error of log m <= 2^{mp.nstr(mp.log(worst, 2), 5)}")
    for c in coeffs:
        print(f"    {hexd(c)},  // {c!r}")


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 6
    table = intervals()
    r_lo = min(lo * c - 1 for lo, _, c in table)
    r_hi = max(hi * c - 1 for _, hi, c in table)
    print(f"// reduced interval [{float(f32(LOW_BITS))!r}, {float(f32(LOW_BITS + (1 << 23) - 1))!r}]:"
          f" kReducedLowBits = {LOW_BITS:#010x}")
    print(f"// r in [{float(r_lo)!r}, {float(r_hi)!r}]")
    print("// table: reciprocal c, ln(1/c)")
    for lo, hi, c in table:
        print(f"    {{{hexd(float(c))}, {hexd(float(-mp.log(mpf(c))))}}},  // m in [{float(lo):.6f}, {float(hi):.6f}]")

    coeffs, _ = mp.chebyfit(q_exact, [mpf(r_lo), mpf(r_hi)], n, error=True)
    coeffs = [float(c) for c in reversed(coeffs)]  # lowest degree first
    print(f"// Q with {n} coefficients (log1p of degree {n + 1})")
    for c in coeffs:
        print(f"    {hexd(c)},  // {c!r}")

    # Relative error of r + r^2 Q(r) in log1p(r), sampled on each interval of r, and the
    # growth factors of ln m = ln(1/c) + log1p(r) for k = 0 (max |ln(1/c)|/|ln m| and
    # max |log1p r|/|ln m| over the interval; the interval holding 1 has c = 1, ln m = log1p r).
    eta, grow_l, grow_p = mp.mpf(0), mp.mpf(0), mp.mpf(1)
    samples = 2000
    for lo, hi, c in table:
        logc = -mp.log(mpf(c))
        for j in range(samples + 1):
            m = mpf(lo) + (mpf(hi) - mpf(lo)) * j / samples
            r = m * mpf(c) - 1
            if r == 0:
                continue
            exact = mp.log1p(r)
            eta = max(eta, abs(poly(coeffs, r) - exact) / abs(exact))
            if c != 1:
                lnm = mp.log(m)
                grow_l = max(grow_l, abs(logc) / abs(lnm))
                grow_p = max(grow_p, abs(exact) / abs(lnm))
    print(f"// relative error of r + r^2 Q(r): eta <= 2^{mp.nstr(mp.log(eta, 2), 5)}")
    print(f"// k = 0: |ln(1/c)| <= {mp.nstr(grow_l, 4)} |ln m|, |log1p r| <= {mp.nstr(grow_p, 4)} |ln m|")
    # The bound of log_float_core.h: log1p(r) within eta + 1.1u; for k = 0 the table entry's
    # rounding (u/2), log1p's error and the last sum (u) grow by the factors above.
    eps0 = grow_p * (eta + mp.mpf("1.1") * U) + grow_l * U / 2 + U
    print(f"// k = 0: relative error of y <= 2^{mp.nstr(mp.log(eps0, 2), 5)}")
    m_lo, m_hi = f32(LOW_BITS), f32(LOW_BITS + (1 << 23) - 1)
    y_min = mp.log(2) - mp.log(mpf(m_hi))  # |y| for |k| >= 1
    print(f"// |k| >= 1: |y| >= {mp.nstr(y_min, 6)} |k|, |ln(1/c)| <= {mp.nstr(max(abs(mp.log(mpf(c))) for _, _, c in table), 6)},"
          f" |log1p r| <= {mp.nstr(max(abs(mp.log1p(mpf(r_lo))), mp.log1p(mpf(r_hi))), 6)}")

    quotient_form(int(sys.argv[2]) if len(sys.argv) > 2 else 5)

    ln2 = mp.log(2)
    hi = Fraction(int(mp.floor(ln2 * 2**44 + mp.mpf("0.5"))), 2**44)
    lo = float(mp.mpf(ln2 - mpf(hi)))
    lo2 = float(ln2 - mpf(hi) - mp.mpf(lo))
    print("// ln 2 = hi + lo + lo2, hi a multiple of 2^-44")
    print(f"    {hexd(float(hi))}, {hexd(lo)}, {hexd(lo2)}")

    s_max = max(abs((m_lo - 1) / (m_lo + 1)), abs((m_hi - 1) / (m_hi + 1)))
    t_max = mpf(s_max) ** 2
    left = t_max**19 / 39 / (1 - t_max)
    print(f"// exact path: |s| <= {mp.nstr(mpf(s_max), 8)}, t <= 2^{mp.nstr(mp.log(t_max, 2), 4)};"
          f" 19 terms leave out < 2^{mp.nstr(mp.log(left, 2), 4)} of ln m")
    print("// 1/(2j+1) = hi + lo, j = 0, 1, ...")
    for j in range(24):
        r = Fraction(1, 2 * j + 1)
        h = float(r)
        l = float(r - Fraction(h))
        print(f"    {{{hexd(h)}, {hexd(l)}}},  // 1/{2 * j + 1}")


if __name__ == "__main__":
    main()
