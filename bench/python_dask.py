"""voral.dask.classify on a local Dask cluster against one in-memory voral.classify call.

    PYTHONPATH=build-dask/python /usr/bin/python3 bench/python_dask.py [--side 16384] [--N 7]

A side-by-side run, not a test: a SIDE x SIDE float32 image of 4-look
speckle amplitudes, classified

* in memory, by one voral.classify call in this process (single-threaded),
* by voral.dask.classify on a LocalCluster of 1, 2 and 4 worker processes
  (one thread each, 127.0.0.1, no dashboard), the image generated on the
  workers and held there (persisted) beforehand, the mask kept there too
  (persisted, waited for): what is timed is the classification with its
  halo exchange, not the transfer of the image,
* and, for reference, by the threaded scheduler in this process,

each with chunks of 2048 and of 4096 (--chunks): the halo's tasks cost
what they cost per chunk, so fewer chunks cost less.

Each cluster's runs alternate with in-memory calls, so that each ratio is
taken against calls made at the same load; medians of --repeats runs. The
masks of the cluster and of the in-memory call are compared (they must be
equal). The machine's load average is printed before and after.
"""

import argparse
import os
import statistics
import time

import numpy as np

import dask
import dask.array as da
import distributed

import voral
import voral.dask as vdask


def speckle_block(block_info=None, looks=4):
    """One chunk of 4-look amplitudes, seeded by its place (the same on any worker)."""
    info = block_info[None]
    (r0, r1), (c0, c1) = info["array-location"]
    seed = (r0 * 1_000_003 + c0) & 0xFFFFFFFF
    rng = np.random.default_rng(seed)
    intensity = rng.standard_gamma(looks, size=(r1 - r0, c1 - c0), dtype=np.float32) / looks
    return np.sqrt(intensity, out=intensity)


def speckle(side, chunk):
    return da.map_blocks(speckle_block, chunks=((chunk,) * (side // chunk), (chunk,) * (side // chunk)),
                         dtype=np.float32, meta=np.empty((0, 0), np.float32))


def loadavg():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def timed(call):
    start = time.perf_counter()
    out = call()
    return time.perf_counter() - start, out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--side", type=int, default=16384)
    parser.add_argument("--chunks", type=int, nargs="+", default=[2048, 4096],
                        help="chunk sides to run, each on every cluster")
    parser.add_argument("--N", type=int, default=7)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 4])
    args = parser.parse_args()
    side, N = args.side, args.N
    t = voral.threshold(N, 4, 1e-3)
    print("voral.dask.classify, %d x %d float32, N = %d; %s; %d processors"
          % (side, side, N, loadavg(), os.cpu_count()))

    # The same image in this process, for the in-memory call and the check
    # (chunks of any side give the same pixels: each is seeded by its place
    # in blocks of the smallest side, which the others are made of).
    base = min(args.chunks)
    assert all(c % base == 0 for c in args.chunks), "chunk sides must be multiples of the smallest"
    image = speckle(side, base).compute(scheduler="threads", num_workers=4)
    reference = voral.classify(image, N, t)

    def in_memory():
        return timed(lambda: voral.classify(image, N, t))[0]

    in_memory()  # warm
    pixels = side * side
    rows = []

    for workers in args.workers:
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=None,
                                      memory_limit="6GiB") as cluster, \
                distributed.Client(cluster) as client:
            for chunk in args.chunks:
                source = client.persist(speckle(side, base).rechunk(chunk))
                distributed.wait(source)

                def on_cluster():
                    mask = client.persist(vdask.classify(source, N, t))
                    distributed.wait(mask)
                    return mask

                def release(mask):
                    # The same graph has the same keys: wait until the scheduler
                    # has forgotten the last mask, or the next run finds it made.
                    keys = [f.key for f in distributed.futures_of(mask)]
                    client.cancel(mask)
                    del mask
                    while client.run_on_scheduler(
                            lambda dask_scheduler, keys=keys: sum(k in dask_scheduler.tasks for k in keys)):
                        time.sleep(0.01)

                seconds, mask = timed(on_cluster)  # warm: the workers import voral
                same = bool(np.array_equal(mask.compute(), reference))
                release(mask)
                cluster_times, memory_times = [], []
                for _ in range(args.repeats):
                    memory_times.append(in_memory())
                    s, mask = timed(on_cluster)
                    cluster_times.append(s)
                    release(mask)
                del source
                rows.append(("LocalCluster, %d worker%s, chunks %d" % (workers, "" if workers == 1 else "s", chunk),
                             statistics.median(cluster_times), statistics.median(memory_times), same))

    with dask.config.set(scheduler="threads", num_workers=4):
        for chunk in args.chunks:
            def threaded():
                return vdask.classify(da.from_array(image, chunks=chunk), N, t).compute()

            threaded()
            thread_times, memory_times = [], []
            for _ in range(args.repeats):
                memory_times.append(in_memory())
                s, mask = timed(threaded)
                thread_times.append(s)
            same = bool(np.array_equal(mask, reference))
            rows.append(("threaded scheduler, 4 threads, chunks %d" % chunk, statistics.median(thread_times),
                         statistics.median(memory_times), same))

    print()
    print("| run | time | Mpixel/s | throughput / in-memory call | in-memory call (same load) | mask equal |")
    print("|---|---|---|---|---|---|")
    for name, s, m, same in rows:
        print("| %s | %.3f s | %.0f | %.2f | %.3f s | %s |"
              % (name, s, pixels / s / 1e6, m / s, m, "yes" if same else "NO"))
    print()
    print("after: %s" % loadavg())


if __name__ == "__main__":
    main()
