#!/usr/bin/env python3
"""Exact upper tail of the classifier's statistic at given thresholds.

Reads lines "N looks pfa threshold" on standard input and prints, for each,
the exact probability P(D >= threshold) for homogeneous speckle of that many
looks, its relative difference from pfa, and the relative difference between
the integrals along two different paths (a check of the integration itself).
An optional argument gives the number of worker processes.

D = log(mean(I)) - mean(log(I)) over n = N^2 independent Gamma intensities of
shape L has the cumulant generating function (s < nL)

    K(s) = -s log n + lgamma(nL) - lgamma(nL - s) + n (lgamma(L - s/n) - lgamma(L)),

so for c in (0, nL)

    P(D >= t) = 1/(2 pi i) * integral over Re s = c of exp(K(s) - s t) / s ds.

The integral is taken, in mpmath at 40 digits, along a path through the
saddlepoint c (K'(c) = t): vertically from c to c + iY (Y a few widths
1/sqrt(K''(c)) of the saddle), where the integrand falls off like a Gaussian,
then along a ray leaning to the right, s = c + iY + r exp(i theta), where
exp(-s t) decays exponentially and the integrand's slow power decay along the
vertical line (|y|^(-(n+1)/2), oscillating) no longer matters. exp(K) has
poles only on the real axis at s >= nL, so the ray, which never meets the
real axis, leaves the integral unchanged; the lower half of the path is the
mirror image, so P = Im(integral over the upper half) / pi.

Used by scripts/check_threshold_tail.sh; needs python3-mpmath.
"""
import sys
from multiprocessing import Pool

import mpmath as mp

mp.mp.dps = 40


def tail(N, L, t, theta=mp.pi / 4, widths=8):
    n = mp.mpf(N) ** 2
    L = mp.mpf(L)
    t = mp.mpf(t)
    a = n * L
    log_n = mp.log(n)
    lg_a = mp.loggamma(a)
    lg_L = mp.loggamma(L)

    def K(s):
        return -s * log_n + lg_a - mp.loggamma(a - s) + n * (mp.loggamma(L - s / n) - lg_L)

    def K1(s):
        return -log_n + mp.digamma(a - s) - mp.digamma(L - s / n)

    def K2(s):
        return mp.psi(1, L - s / n) / n - mp.psi(1, a - s)

    # The saddlepoint, searched as x with s = a (1 - exp(-x)), which reaches
    # the pole at s = a only as x grows without bound; K' rises with x.
    def gap(x):
        return K1(a * (1 - mp.exp(-x))) - t

    lo, hi = mp.mpf(-1), mp.mpf(1)
    while gap(lo) > 0:
        lo *= 2
    while gap(hi) < 0:
        hi *= 2
    for _ in range(400):
        mid = (lo + hi) / 2
        if gap(mid) < 0:
            lo = mid
        else:
            hi = mid
        if hi - lo < mp.mpf(10) ** -30 * max(1, abs(mid)):
            break
    c = a * (1 - mp.exp(-(lo + hi) / 2))
    if not c > 0:
        raise ValueError("threshold at or below the mean: the path must pass right of 0")

    scale = K(c) - c * t   # the integrand is taken relative to its size at c

    def g(s):
        return mp.exp(K(s) - s * t - scale) / s

    width = 1 / mp.sqrt(K2(c))
    top = widths * width
    vertical = mp.quad(lambda y: g(c + 1j * y) * 1j, mp.linspace(0, top, 17))

    direction = mp.exp(1j * theta)
    start = c + 1j * top
    step = min(width, 1 / t)
    ray = mp.mpf(0)
    ends = [mp.mpf(0)] + [step * 2 ** k for k in range(80)]
    for k in range(len(ends) - 1):
        piece = mp.quad(lambda r: g(start + r * direction) * direction, [ends[k], ends[k + 1]])
        ray += piece
        if k > 5 and abs(piece) < mp.mpf(10) ** -30 * abs(vertical):
            break
    return mp.im(vertical + ray) * mp.exp(scale) / mp.pi


def one(line):
    # Two different paths must give the same integral: the second, steeper
    # ray from a point nearer the saddle, checks the first.
    N, L, pfa, t = line.split()[:4]
    p = tail(int(N), mp.mpf(L), mp.mpf(t))
    q = tail(int(N), mp.mpf(L), mp.mpf(t), theta=mp.pi / 3, widths=5)
    return N, L, pfa, t, p, p / mp.mpf(pfa) - 1, abs(q / p - 1)


def main():
    lines = [line for line in sys.stdin if line.strip()]
    jobs = int(sys.argv[1]) if len(sys.argv) > 1 else 4
    with Pool(jobs) as pool:
        for N, L, pfa, t, p, rel, paths in pool.imap(one, lines):
            print("%3s %8s %7s %24s %16s %+10.4f%% %9s" %
                  (N, L, pfa, t, mp.nstr(p, 10), 100 * rel, mp.nstr(paths, 2)), flush=True)


if __name__ == "__main__":
    main()
