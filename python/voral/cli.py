"""python3 -m voral classify: the homogeneity mask of a GeoTIFF band.

The image is read in windows of rows, each with the N - 1 rows of
neighbours its blocks need, so that the memory held does not depend on the
image's height; each window's mask is written as soon as it is known.
"""

import argparse
import collections
import os
import sys
import tempfile
import warnings

import numpy as np

DESCRIPTION = """\
Mark every N-by-N block position of one band of a GeoTIFF homogeneous or
heterogeneous, as voral.classify does, and write the mask as a single-band
uint8 GeoTIFF (deflate) with the input's size, CRS and transform:
1 = heterogeneous (edges, targets, texture; the border that no block
reaches; no-data), 0 = homogeneous.

The threshold is voral.threshold(N, looks, pfa), with the looks given
(--looks) or estimated by voral.looks on a flat patch of the image
(--patch).

No-data: a pixel is no-data where the band's mask says so (its nodata
value, or a mask band) or where its value is NaN. Every block position
whose N-by-N block holds a no-data pixel is 1 (so are the no-data pixels
themselves); every other position is decided from its block alone, as if
the image had no no-data at all.
"""

EPILOG = """\
examples:
  python3 -m voral classify scene.tif mask.tif -N 7 --pfa 1e-3 --patch 0:300,0:300
  python3 -m voral classify scene_db.tif mask.tif -N 9 --looks 4.2 --db --band 2
"""


class UsageError(Exception):
    """A bad argument or input: reported on one line, exit status 2."""


class InputError(Exception):
    """An input that cannot be read or used: reported on one line, exit status 1."""


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        raise UsageError(message)


def _parse_patch(text):
    try:
        rows, cols = text.split(",")
        r0, r1 = (int(v) for v in rows.split(":"))
        c0, c1 = (int(v) for v in cols.split(":"))
    except ValueError:
        raise argparse.ArgumentTypeError(
            "--patch takes ROW0:ROW1,COL0:COL1 (integers), not %r" % text) from None
    return r0, r1, c0, c1


def build_parser():
    parser = _Parser(prog="python3 -m voral", description="Homogeneity masks of speckled radar images.")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND", parser_class=_Parser)
    commands.required = True
    p = commands.add_parser(
        "classify", help="the homogeneity mask of a GeoTIFF band (1 heterogeneous, 0 homogeneous)",
        description=DESCRIPTION, epilog=EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("input", metavar="IN.tif", help="the image (amplitudes unless --intensity or --db)")
    p.add_argument("output", metavar="OUT.tif",
                   help="the mask: uint8, 1 heterogeneous or no-data, 0 homogeneous; replaced if it exists")
    p.add_argument("-N", type=int, required=True, help="the block side, 2 to 64")
    p.add_argument("--pfa", type=float, default=1e-3,
                   help="the false-alarm rate on flat speckle, 1e-6 to 0.5 (default 1e-3)")
    source = p.add_mutually_exclusive_group(required=True)
    source.add_argument("--looks", type=float, help="the speckle's number of looks, 0.05 to 1e6")
    source.add_argument("--patch", type=_parse_patch, metavar="ROW0:ROW1,COL0:COL1",
                        help="a flat patch of the image to estimate the looks on: rows ROW0 to "
                             "ROW1 - 1 and columns COL0 to COL1 - 1, counted from 0; at least N by N, "
                             "no no-data pixel")
    kind = p.add_mutually_exclusive_group()
    kind.add_argument("--intensity", action="store_true",
                      help="the band holds intensities I: classify sqrt(I)")
    kind.add_argument("--db", action="store_true",
                      help="the band holds decibels x: classify 10^(x/20)")
    p.add_argument("--band", type=int, help="the band to read, from 1 (needed when there are several)")
    p.add_argument("--scheduler", metavar="ADDRESS",
                   help="classify the windows on this Dask cluster (a dask.distributed scheduler "
                        "address, e.g. tcp://10.0.0.5:8786) instead of in this process")
    p.add_argument("--window-rows", type=int, default=None, metavar="ROWS",
                   help="rows of output per window (default: about 4 million pixels a window)")
    return parser


# --- the values ------------------------------------------------------------


def to_amplitude(values, kind):
    """The amplitudes the classifier reads: float32 amplitudes as they are
    (the classifier takes them so), anything else in double precision, which
    the classifier rounds to single."""
    values = np.asarray(values)
    if kind is None and values.dtype == np.float32:
        return values
    values = values.astype(np.float64)
    with np.errstate(invalid="ignore", over="ignore"):
        if kind == "intensity":
            return np.sqrt(values)
        if kind == "db":
            return np.power(10.0, values / 20.0)
    return values


def touched_by(invalid, N):
    """True at every block position whose N-by-N block holds a True of invalid.

    The block of the position (r, c) covers rows r - N//2 .. r + (N-1)//2 and
    the same columns (the classifier's placement); outside the array there is
    nothing.
    """
    from scipy.ndimage import maximum_filter1d

    spread = invalid.view(np.uint8)
    # maximum_filter1d's window of even size N at i is i - N//2 .. i + N//2 - 1,
    # of odd size i - N//2 .. i + N//2: the block's rows, as wanted.
    spread = maximum_filter1d(spread, N, axis=0, mode="constant", cval=0)
    spread = maximum_filter1d(spread, N, axis=1, mode="constant", cval=0)
    return spread.view(bool)


def classify_window(values, invalid, N, threshold, kind):
    """The mask (uint8, 0/1) of one window of raw band values.

    invalid marks the no-data pixels (None for none). Their values are
    replaced before classifying, and every position whose block holds one is
    set to 1, so that no other position depends on them.
    """
    import voral

    if values.shape[0] < N:
        # Fewer rows than a block: the window lies against the image's top or
        # bottom (inside the image it holds its rows and N - 1 more), and all
        # its output rows are in the border that no block reaches.
        return np.ones(values.shape, dtype=np.uint8)
    amplitude = to_amplitude(values, kind)
    if invalid is not None:
        if amplitude is values:
            amplitude = amplitude.copy()
        amplitude[invalid] = 1.0
    mask = voral.classify(amplitude, N, threshold)
    if invalid is not None:
        mask |= touched_by(invalid, N)
    return mask.view(np.uint8)


# --- the file --------------------------------------------------------------


def _one_line(exc):
    text = str(exc).strip() or type(exc).__name__
    return " ".join(text.split())


def _invalid_pixels(src, band, window, values):
    invalid = np.isnan(values) if values.dtype.kind == "f" else np.zeros(values.shape, bool)
    masks = src.read_masks(band, window=window)
    invalid |= masks == 0
    return invalid if invalid.any() else None


def _open_input(path, band):
    import rasterio

    try:
        src = rasterio.open(path)
    except rasterio.errors.RasterioIOError as exc:
        raise InputError("cannot open %s: %s" % (path, _one_line(exc))) from None
    if band is None:
        if src.count != 1:
            src.close()
            raise UsageError("%s has %d bands: choose one with --band K (1 to %d)"
                             % (path, src.count, src.count))
        band = 1
    elif not 1 <= band <= src.count:
        count = src.count
        src.close()
        raise UsageError("--band %d: %s has %d band%s" % (band, path, count, "" if count == 1 else "s"))
    dtype = np.dtype(src.dtypes[band - 1])
    if dtype.kind == "c":
        src.close()
        raise InputError("%s: band %d is complex; give amplitudes, intensities or decibels" % (path, band))
    return src, band


def _threshold(args, src, band, kind):
    import voral

    N = args.N
    if args.looks is not None:
        looks = args.looks
    else:
        r0, r1, c0, c1 = args.patch
        if not (0 <= r0 < r1 <= src.height and 0 <= c0 < c1 <= src.width):
            raise UsageError("--patch %d:%d,%d:%d is not inside the image (%d rows, %d columns)"
                             % (r0, r1, c0, c1, src.height, src.width))
        if r1 - r0 < N or c1 - c0 < N:
            raise UsageError("--patch %d:%d,%d:%d is smaller than one %d-by-%d block"
                             % (r0, r1, c0, c1, N, N))
        from rasterio.windows import Window

        window = Window(c0, r0, c1 - c0, r1 - r0)
        values = src.read(band, window=window)
        if _invalid_pixels(src, band, window, values) is not None:
            raise InputError("--patch %d:%d,%d:%d holds no-data pixels: choose a flat patch without"
                             % (r0, r1, c0, c1))
        try:
            looks, se = voral.looks(to_amplitude(values, kind))
        except (ValueError, TypeError, ArithmeticError) as exc:
            raise InputError("--patch: %s" % _one_line(exc)) from None
        print("voral: %.4g looks (standard error %.2g) on the patch" % (looks, se), file=sys.stderr)
    try:
        return voral.threshold(N, looks, args.pfa)
    except (ValueError, TypeError) as exc:
        raise UsageError(_one_line(exc)) from None


def _check_arguments(args):
    """The arguments alone, before any file is opened."""
    import voral

    if args.window_rows is not None and args.window_rows < 1:
        raise UsageError("--window-rows must be at least 1")
    try:
        # Any valid number of looks: N and pfa are checked as the core checks them.
        voral.threshold(args.N, 1.0, args.pfa)
    except (ValueError, TypeError) as exc:
        raise UsageError(_one_line(exc)) from None
    if args.looks is not None:
        try:
            voral.threshold(args.N, args.looks, args.pfa)
        except (ValueError, TypeError) as exc:
            raise UsageError(_one_line(exc)) from None


def _windows(height, rows, N):
    """(first output row, rows, first read row, rows read) for each window."""
    h, t = N // 2, N - 1 - N // 2
    for r0 in range(0, height, rows):
        r1 = min(height, r0 + rows)
        a, b = max(0, r0 - h), min(height, r1 + t)
        yield r0, r1, a, b


class _LocalRunner:
    def __init__(self):
        self.pending = collections.deque()

    def submit(self, key, *args):
        self.pending.append((key, classify_window(*args)))

    def ready(self):
        while self.pending:
            yield self.pending.popleft()

    def drain(self):
        return self.ready()

    def close(self):
        pass


class _ClusterRunner:
    """Windows classified on a dask.distributed cluster, a few in flight at a time."""

    def __init__(self, address):
        try:
            from distributed import Client
        except ImportError:
            raise InputError("--scheduler needs dask.distributed (Debian: python3-distributed)") from None
        try:
            self.client = Client(address, timeout="10s")
        except (OSError, TimeoutError, ValueError) as exc:
            raise InputError("cannot reach the scheduler %s: %s" % (address, _one_line(exc))) from None
        workers = max(1, len(self.client.scheduler_info().get("workers", {})))
        self.limit = 2 * workers
        self.pending = collections.deque()

    def submit(self, key, values, invalid, *rest):
        # The window's pixels go to a worker first, not inside the task.
        data = self.client.scatter([values, invalid], hash=False)
        self.pending.append((key, self.client.submit(classify_window, *data, *rest, pure=False)))

    def _pop(self):
        key, future = self.pending.popleft()
        return key, future.result()

    def ready(self):
        while len(self.pending) >= self.limit:
            yield self._pop()

    def drain(self):
        while self.pending:
            yield self._pop()

    def close(self):
        self.client.close()


def _write_mask(args, src, band, threshold, kind, tmp_path):
    import rasterio
    from rasterio.windows import Window

    N, height, width = args.N, src.height, src.width
    rows = args.window_rows or max(1, (1 << 22) // width)
    profile = dict(driver="GTiff", width=width, height=height, count=1, dtype="uint8",
                   crs=src.crs, transform=src.transform, compress="deflate", BIGTIFF="IF_SAFER")
    runner = _ClusterRunner(args.scheduler) if args.scheduler else _LocalRunner()
    try:
        from tqdm import tqdm

        progress = tqdm(total=height, unit="row", disable=not sys.stderr.isatty(), file=sys.stderr)
        with rasterio.open(tmp_path, "w", **profile) as dst, progress:
            def write(key, mask):
                r0, r1, a = key
                dst.write(mask[r0 - a:r1 - a], 1, window=Window(0, r0, width, r1 - r0))
                progress.update(r1 - r0)

            for r0, r1, a, b in _windows(height, rows, N):
                window = Window(0, a, width, b - a)
                values = src.read(band, window=window)
                invalid = _invalid_pixels(src, band, window, values)
                runner.submit((r0, r1, a), values, invalid, N, threshold, kind)
                for key, mask in runner.ready():
                    write(key, mask)
            for key, mask in runner.drain():
                write(key, mask)
    finally:
        runner.close()


def classify_file(args):
    import rasterio

    kind = "intensity" if args.intensity else "db" if args.db else None
    _check_arguments(args)
    out_dir = os.path.dirname(os.path.abspath(args.output))
    if not os.path.isdir(out_dir):
        raise InputError("cannot write %s: no folder %s" % (args.output, out_dir))
    if os.path.exists(args.output) and os.path.exists(args.input) \
            and os.path.samefile(args.output, args.input):
        raise UsageError("%s is the input: the mask would replace it" % args.output)
    with rasterio.Env(GDAL_CACHEMAX=64):
        src, band = _open_input(args.input, args.band)
        with src:
            if src.height < args.N or src.width < args.N:
                raise UsageError("%s (%d rows, %d columns) is smaller than one %d-by-%d block"
                                 % (args.input, src.height, src.width, args.N, args.N))
            threshold = _threshold(args, src, band, kind)
            fd, tmp_path = tempfile.mkstemp(prefix="." + os.path.basename(args.output) + ".",
                                            suffix=".part", dir=out_dir)
            os.close(fd)
            try:
                _write_mask(args, src, band, threshold, kind, tmp_path)
                umask = os.umask(0)
                os.umask(umask)
                os.chmod(tmp_path, 0o666 & ~umask)
                os.replace(tmp_path, args.output)
            except BaseException:
                try:
                    os.unlink(tmp_path)
                except FileNotFoundError:
                    pass
                raise


def _warning_line(message, category, filename, lineno, line=None):
    return "voral: warning: %s\n" % _one_line(message)


def main(argv=None):
    warnings.formatwarning = _warning_line
    try:
        from rasterio.errors import NotGeoreferencedWarning
    except ImportError:
        pass
    else:
        # An image without georeferencing gives a mask without it: nothing to warn of.
        warnings.simplefilter("ignore", NotGeoreferencedWarning)
    try:
        args = build_parser().parse_args(argv)
        if args.command == "classify":
            classify_file(args)
    except UsageError as exc:
        print("voral: error: %s" % _one_line(exc), file=sys.stderr)
        return 2
    except InputError as exc:
        print("voral: error: %s" % _one_line(exc), file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("voral: interrupted", file=sys.stderr)
        return 130
    except (OSError, MemoryError) as exc:
        print("voral: error: %s" % _one_line(exc), file=sys.stderr)
        return 1
    except Exception as exc:  # anything else, still on one line
        print("voral: error: %s: %s" % (type(exc).__name__, _one_line(exc)), file=sys.stderr)
        return 1
    return 0
