"""The command line's peak resident memory on a tall GeoTIFF against one half as tall.

    PYTHONPATH=build-dask/python /usr/bin/python3 bench/python_cli_memory.py [--folder DIR]

A side-by-side run, not a test. It writes two float32 GeoTIFFs of 4-look
speckle amplitudes of the same width, ROWS x WIDTH and 2 ROWS x WIDTH
(10,000 and 20,000 rows of 20,000 columns by default), runs

    /usr/bin/python3 -m voral classify IN.tif OUT.tif -N 7 --looks 4 --pfa 1e-3

on each, alternately, --repeats times, and prints each run's peak resident
size (/usr/bin/time's "Maximum resident set size") and time. The peak must not grow with the
height: the command reads windows of rows. For scale it also prints the
size of the image's pixels and of one window. The GeoTIFFs are deleted at
the end (--keep keeps them).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
import rasterio
from rasterio.transform import from_origin
from rasterio.windows import Window

MIB = 1 << 20


def write_speckle(path, rows, cols, seed, band_rows=1000):
    profile = dict(driver="GTiff", width=cols, height=rows, count=1, dtype="float32",
                   crs="EPSG:32633", transform=from_origin(500000.0, 4500000.0, 10.0, 10.0),
                   tiled=True, blockxsize=512, blockysize=512, BIGTIFF="YES")
    rng = np.random.default_rng(seed)
    with rasterio.Env(GDAL_CACHEMAX=256), rasterio.open(path, "w", **profile) as dst:
        for r0 in range(0, rows, band_rows):
            n = min(band_rows, rows - r0)
            intensity = rng.standard_gamma(4.0, size=(n, cols), dtype=np.float32) / 4.0
            dst.write(np.sqrt(intensity, out=intensity), 1, window=Window(0, r0, cols, n))


def run_cli(src, out, env):
    return run_peak(["/usr/bin/python3", "-m", "voral", "classify", src, out,
                     "-N", "7", "--looks", "4", "--pfa", "1e-3"], env)


# What every run holds before it reads a pixel: the interpreter and the
# modules the command imports.
IMPORTS = ["/usr/bin/python3", "-c",
           "import numpy, rasterio, scipy.ndimage, tqdm, voral, voral.cli; "
           "rasterio.Env(GDAL_CACHEMAX=64).__enter__()"]


def run_peak(command, env):
    """The command's peak resident size in bytes, and its time.

    Measured by /usr/bin/time (GNU time's %M, the child's ru_maxrss): the
    child of a small process. The child of this one would not do: Linux
    carries the resident size of the process that forks into the maximum
    that the exec'ed program reports, and this one holds more than the
    command does.
    """
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command], env=env,
                              stderr=subprocess.PIPE, text=True)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit("the command failed: %s" % done.stderr.strip())
        kib = int(report.read().split()[-1])
    return kib * 1024, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=10000)
    parser.add_argument("--width", type=int, default=20000)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--folder", default=None, help="where the GeoTIFFs go (default: a temporary folder)")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="voral-cli-memory-", dir=args.folder)
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    heights = [args.rows, 2 * args.rows]
    try:
        paths = {}
        for k, rows in enumerate(heights):
            paths[rows] = os.path.join(folder, "speckle_%d.tif" % rows)
            start = time.perf_counter()
            write_speckle(paths[rows], rows, args.width, seed=k)
            print("wrote %d x %d float32 (%.0f MiB) in %.0f s"
                  % (rows, args.width, os.path.getsize(paths[rows]) / MIB, time.perf_counter() - start))
        print("load average before: %.2f %.2f %.2f" % os.getloadavg())
        peaks = {rows: [] for rows in heights}
        times = {rows: [] for rows in heights}
        for _ in range(args.repeats):
            for rows in heights:
                out = os.path.join(folder, "mask_%d.tif" % rows)
                peak, seconds = run_cli(paths[rows], out, env)
                peaks[rows].append(peak)
                times[rows].append(seconds)
        print("load average after: %.2f %.2f %.2f" % os.getloadavg())
        imports = run_peak(IMPORTS, env)[0]
        window_rows = max(1, (1 << 22) // args.width)
        print()
        print("python3 -m voral classify IN.tif OUT.tif -N 7 --looks 4 --pfa 1e-3, %d columns; "
              "windows of %d rows (+6 of halo)" % (args.width, window_rows))
        print()
        print("| rows | image's pixels | peak resident size (each run) | time (median) | Mpixel/s |")
        print("|---|---|---|---|---|")
        for rows in heights:
            pixels = rows * args.width
            print("| %d | %.0f MiB | %s | %.1f s | %.0f |"
                  % (rows, pixels * 4 / MIB, ", ".join("%.1f MiB" % (p / MIB) for p in peaks[rows]),
                     statistics.median(times[rows]), pixels / statistics.median(times[rows]) / 1e6))
        print("| (the modules imported, no image) | | %.1f MiB | | |" % (imports / MIB))
        print()
        for name, pick in (("median", statistics.median), ("highest", max)):
            print("%s peak at %d rows / at %d rows: %.3f"
                  % (name, heights[1], heights[0], pick(peaks[heights[1]]) / pick(peaks[heights[0]])))
    finally:
        if args.keep:
            print("kept %s" % folder)
        else:
            shutil.rmtree(folder)


if __name__ == "__main__":
    main()
