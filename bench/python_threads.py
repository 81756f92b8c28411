"""voral.classify from 1, 2, 4 and 8 Python threads at once: the GIL is
released while the C++ core works, so the calls run side by side. 32 images
of 2048 x 2048 float64 amplitudes are classified (N = 7) by a pool of each
size in turn, the pool sizes alternating over REPEATS rounds; the figures are
the medians of the wall time for all 32, and the speed-up over one thread.

    PYTHONPATH=build/python taskset -c 0-7 /usr/bin/python3 bench/python_threads.py

Not a test: it prints a table (the speed-up can reach the pool size only
with that many idle cores)."""

import argparse
import concurrent.futures
import os
import statistics
import time

import numpy as np

import voral


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--images", type=int, default=32)
    parser.add_argument("--size", type=int, default=2048)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--N", type=int, default=7)
    args = parser.parse_args()
    rng = np.random.default_rng(5)
    images = [np.sqrt(rng.gamma(4.0, 0.25, (args.size, args.size))) for _ in range(args.images)]
    t = voral.threshold(args.N, 4, 1e-3)
    pools = {n: concurrent.futures.ThreadPoolExecutor(n) for n in (1, 2, 4, 8)}
    expected = [voral.classify(image, args.N, t) for image in images]
    times = {n: [] for n in pools}
    for _ in range(args.repeats):
        for n, pool in pools.items():
            start = time.perf_counter()
            masks = list(pool.map(lambda image: voral.classify(image, args.N, t), images))
            times[n].append(time.perf_counter() - start)
            assert all(np.array_equal(m, e) for m, e in zip(masks, expected))
    print("%d images %d x %d float64, N = %d, %d rounds, %d cores allowed" % (
        args.images, args.size, args.size, args.N, args.repeats, len(os.sched_getaffinity(0))))
    print("| threads | all images | per image | speed-up over 1 thread |")
    print("|---|---|---|---|")
    one = statistics.median(times[1])
    for n in pools:
        med = statistics.median(times[n])
        print("| %d | %.0f ms | %.1f ms | %.2fx |" % (n, med * 1e3, med * 1e3 / args.images,
                                                    one / med))
    for pool in pools.values():
        pool.shutdown()


if __name__ == "__main__":
    main()
