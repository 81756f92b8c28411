"""voral.classify against what a Python user would write for the same
statistic: SciPy (scipy.ndimage.uniform_filter of A**2 and of log(A**2), the
log-ratio, the comparison, in float64) and OpenCV (cv2.boxFilter, in float32,
one thread), at N = 3, 7 and 11 on a 2048 x 2048 image of amplitudes. The
calls alternate, so that every column sees the same machine; the figures are
medians of REPEATS rounds, and the ratios are each baseline's time over
voral.classify's.

    PYTHONPATH=build/python taskset -c 2 /usr/bin/python3 bench/python_classify.py

(taskset: one core, for single-thread figures). Then, in fresh processes,
how much one call on a 4096 x 4096 image raises the peak resident size. Not
a test: it prints a table."""

import argparse
import os
import statistics
import subprocess
import sys
import time

import numpy as np
import scipy.ndimage as ndi

import voral

try:
    import cv2
except ImportError:  # the OpenCV column is left out
    cv2 = None


def scipy_mask(A, N, t):
    I = A * A
    mean_intensity = ndi.uniform_filter(I, N, mode="reflect")
    mean_log = ndi.uniform_filter(np.log(I), N, mode="reflect")
    return np.log(mean_intensity) - mean_log >= t


def opencv_mask(A32, N, t):
    I = A32 * A32
    mean_intensity = cv2.boxFilter(I, -1, (N, N), normalize=True, borderType=cv2.BORDER_REFLECT)
    mean_log = cv2.boxFilter(np.log(I), -1, (N, N), normalize=True, borderType=cv2.BORDER_REFLECT)
    return np.log(mean_intensity) - mean_log >= np.float32(t)


def peak_growth(size, layout):
    """In a fresh process: how much one call on a size x size float64 image
    (C or Fortran order) raises the peak resident size, beyond the input."""
    code = """
import numpy as np, voral
def peak():  # this process's own peak (VmHWM; ru_maxrss keeps the parent's across exec)
    line = [l for l in open("/proc/self/status") if l.startswith("VmHWM:")][0]
    return int(line.split()[1])
A = np.random.default_rng(1).gamma(4.0, 0.25, (%d, %d))
np.sqrt(A, out=A)           # no temporary above the input's size
A = A.T if %r == "F" else A # Fortran order as a view
voral.classify(A[:16, :16], 7, 0.2)
before = peak()
mask = voral.classify(A, 7, 0.2)
print(peak() - before)
""" % (size, size, layout)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return int(out.stdout) / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=2048)
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--memory-size", type=int, default=4096)
    args = parser.parse_args()
    if cv2 is not None:
        cv2.setNumThreads(1)
    rng = np.random.default_rng(3)
    A = np.sqrt(rng.gamma(4.0, 0.25, (args.size, args.size)))
    A32 = A.astype(np.float32)
    affinity = sorted(os.sched_getaffinity(0))
    print("image %d x %d, float64 amplitudes; %d rounds; cores %s; voral %s" % (
        args.size, args.size, args.repeats, affinity if len(affinity) < 8 else len(affinity),
        voral.__file__))
    header = "| N | voral.classify (float64) | voral.classify (float32) | SciPy uniform_filter | ratio |"
    if cv2 is not None:
        header += " OpenCV boxFilter (float32) | ratio |"
    print(header)
    print("|" + "---|" * (header.count("|") - 1))
    for N in (3, 7, 11):
        t = voral.threshold(N, 4, 1e-3)
        calls = {"voral": lambda: voral.classify(A, N, t),
                 "voral32": lambda: voral.classify(A32, N, t),
                 "scipy": lambda: scipy_mask(A, N, t)}
        if cv2 is not None:
            calls["opencv"] = lambda: opencv_mask(A32, N, t)
        times = {name: [] for name in calls}
        for name, call in calls.items():  # warm-up
            call()
        for _ in range(args.repeats):
            for name, call in calls.items():
                start = time.perf_counter()
                call()
                times[name].append(time.perf_counter() - start)
        med = {name: statistics.median(v) * 1e3 for name, v in times.items()}
        row = "| %d | %.1f ms | %.1f ms | %.0f ms | %.1fx |" % (
            N, med["voral"], med["voral32"], med["scipy"], med["scipy"] / med["voral"])
        if cv2 is not None:
            row += " %.0f ms | %.1fx |" % (med["opencv"], med["opencv"] / med["voral"])
        print(row)
    mask_mib = args.memory_size ** 2 / 2.0 ** 20
    for layout in ("C", "F"):
        print("memory: one call on %d x %d float64 (%s order) raised the peak resident size by "
              "%.1f MiB (the bool mask is %.1f MiB, a float32 copy of the image would be %.1f MiB)"
              % (args.memory_size, args.memory_size, layout,
                 peak_growth(args.memory_size, layout), mask_mib, 4 * mask_mib))


if __name__ == "__main__":
    main()
