"""voral.classify: the MEX function's masks on float64 input (run in Octave),
every layout read in place with the same result, the argument checks and
their messages, and calls from several threads at once."""

import sys
import threading

import numpy as np
import pytest

import voral


def _speckle(rows, cols, seed, looks=4):
    rng = np.random.RandomState(seed)
    intensity = rng.gamma(looks, 1.0 / looks, (rows, cols))
    intensity[:, cols // 2:] *= 3.0
    return np.sqrt(intensity)


# (name, image, N, threshold): float64 amplitudes that single precision does
# not hold, so that the rounding to float32 counts; specials; a threshold
# read from an array as the MEX function reads its first element; N as a
# float that is truncated.
def _mex_cases():
    base = _speckle(67, 83, 5)
    specials = base.copy()
    rng = np.random.RandomState(6)
    for value in (0.0, -1.0, np.nan, np.inf, -np.inf, 1e-300, 1e300):
        specials[rng.randint(0, 67, 4), rng.randint(0, 83, 4)] = value
    return [
        ("N=2", base, 2, 0.05),
        ("N=3", base, 3, 0.1),
        ("N=7", base, 7, 0.2),
        ("N=11", base, 11, 0.15),
        ("N=7.9 (truncated)", base, 7.9, 0.2),
        ("specials", specials, 5, 0.1),
        ("N as large as the image", base[:9, :12], 9, 0.1),
        ("negative threshold", base, 3, -0.5),
        ("NaN threshold", base, 3, float("nan")),
        ("tiny values", base * 1e-20, 5, 0.1),
    ]


MEX_CASES = _mex_cases()


@pytest.fixture(scope="module")
def mex_masks(octave, mex_dir, tmp_path_factory):
    folder = tmp_path_factory.mktemp("classify")
    lines = []
    for k, (_, image, N, t) in enumerate(MEX_CASES):
        image.ravel(order="F").tofile(folder / ("%d.bin" % k))
        lines.append(
            "f = fopen('%s'); A = reshape(fread(f, Inf, 'double'), %d, %d); fclose(f);"
            "m = VORAL_classifier(A, %r, %r);"
            "f = fopen('%s', 'w'); fwrite(f, m, 'uint8'); fclose(f);"
            % (folder / ("%d.bin" % k), image.shape[0], image.shape[1], N,
               t if np.isfinite(t) else "NaN", folder / ("%d.mask" % k)))
    octave("\n".join(lines))
    return [np.fromfile(folder / ("%d.mask" % k), dtype=np.uint8)
            .reshape(image.shape, order="F").astype(bool)
            for k, (_, image, _, _) in enumerate(MEX_CASES)]


def test_masks_match_the_mex_function(mex_masks):
    for (name, image, N, t), expected in zip(MEX_CASES, mex_masks):
        mask = voral.classify(image, N, t)
        np.testing.assert_array_equal(mask, expected, err_msg=name)
    # Not a trivial table: the masks mix both decisions.
    assert 0.05 < np.mean(np.concatenate([m[5:-5, 5:-5].ravel() for m in mex_masks])) < 0.95


def _flip_threshold(image, N, row, col):
    """The smallest float32 threshold at which position (row, col) is
    homogeneous, by bisection over the floats' order."""
    def marked(bits):
        t = np.array([bits], dtype=np.int32).view(np.float32)[0]
        return voral.classify(image, N, float(t))[row, col]
    lo, hi = 0, 0x7F000000  # positive floats: 0 (marked) to 1.7e38 (not)
    assert marked(lo) and not marked(hi)
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if marked(mid):
            lo = mid
        else:
            hi = mid
    return float(np.array([hi], dtype=np.int32).view(np.float32)[0])


def test_float64_is_rounded_to_nearest_single():
    """A float64 image gives the mask of its rounding to the nearest float32:
    where a block decides otherwise for the image rounded up and for the
    image rounded down, values three quarters of the way up decide as the
    rounded-up image."""
    down = _speckle(12, 12, 9).astype(np.float32)
    up = np.nextafter(down, np.float32(np.inf))
    between = down.astype(np.float64) * 0.25 + up.astype(np.float64) * 0.75
    assert np.all(between.astype(np.float32) == up)
    # A position whose decision flips at another threshold for the two
    # roundings, and a threshold between.
    for row, col in ((6, 6), (5, 7), (7, 5), (4, 4), (8, 8)):
        t_up, t_down = _flip_threshold(up, 5, row, col), _flip_threshold(down, 5, row, col)
        if t_up != t_down:
            break
    assert t_up != t_down
    t = min(t_up, t_down)
    assert voral.classify(down, 5, t)[row, col] != voral.classify(up, 5, t)[row, col]
    np.testing.assert_array_equal(voral.classify(between, 5, t), voral.classify(up, 5, t))


# Every layout against the mask of a C-ordered float32 copy of the same
# values: views read in place (negative strides, slices with steps, a
# transposed array, column-major slices whose columns are farther apart than
# their rows, unaligned buffers) must give the same mask.
def _unaligned(a):
    raw = np.zeros(a.size * a.itemsize + 1, dtype=np.uint8)
    view = np.frombuffer(raw.data, dtype=a.dtype, count=a.size, offset=1).reshape(a.shape)
    view[...] = a
    return view


BIG = _speckle(150, 170, 12)
VIEWS = {
    "C order float64": lambda a: a,
    "Fortran order float64": np.asfortranarray,
    "Fortran order float32": lambda a: np.asfortranarray(a, dtype=np.float32),
    "reversed rows": lambda a: a[::-1],
    "reversed columns float32": lambda a: a.astype(np.float32)[:, ::-1],
    "every other row and column": lambda a: a[::2, ::2],
    "a slice of a Fortran array": lambda a: np.asfortranarray(a)[7:120, 3:150],
    "a slice of a Fortran float32 array": lambda a: np.asfortranarray(a, np.float32)[7:120, 3:150],
    "a slice with column steps of a Fortran array": lambda a: np.asfortranarray(a)[5:140, ::3],
    "transposed": lambda a: a.T,
    "a column of a 3-D array": lambda a: np.stack([a, a * 2], axis=2)[:, :, 1],
    "unaligned float64": _unaligned,
    "unaligned float32": lambda a: _unaligned(a.astype(np.float32)),
    "big-endian float64": lambda a: a.astype(">f8"),
    "read-only": lambda a: np.lib.stride_tricks.as_strided(a, writeable=False),
    "one row broadcast (zero row stride)": lambda a: np.broadcast_to(a[3], a.shape),
    "one row broadcast, float32": lambda a: np.broadcast_to(a[3].astype(np.float32), a.shape),
}


@pytest.mark.parametrize("view", VIEWS)
@pytest.mark.parametrize("N", [2, 7])
def test_every_layout_gives_the_mask_of_a_copy(view, N):
    image = VIEWS[view](BIG)
    expected = voral.classify(np.ascontiguousarray(image, dtype=np.float32), N, 0.12)
    mask = voral.classify(image, N, 0.12)
    assert mask.shape == image.shape and mask.dtype == np.bool_
    np.testing.assert_array_equal(mask, expected)
    assert 0.02 < mask.mean() < 0.98


def test_fortran_input_gives_a_fortran_mask_and_leaves_the_input_alone():
    image = np.asfortranarray(BIG)
    before = image.copy()
    mask = voral.classify(image, 5, 0.1)
    assert mask.flags.f_contiguous and not mask.flags.c_contiguous
    assert voral.classify(BIG, 5, 0.1).flags.c_contiguous
    np.testing.assert_array_equal(image, before)


def test_lists_are_taken_as_float64():
    np.testing.assert_array_equal(voral.classify([[1.0, 1.0], [1.0, 4.0]], 2, 0.9),
                                  [[True, True], [True, False]])


N_MESSAGE = "The parameter 'N' is not set correctly"
T_MESSAGE = "The parameter 'threshold' is not set correctly"
IMAGE = np.ones((5, 6))


@pytest.mark.parametrize("args, error, message", [
    ((IMAGE.astype(np.int64), 2, 0.1), TypeError, "The argument 'image' must be float64 or float32, not int64"),
    ((IMAGE.astype(np.float16), 2, 0.1), TypeError, "The argument 'image' must be float64 or float32, not float16"),
    ((IMAGE.astype(bool), 2, 0.1), TypeError, "The argument 'image' must be float64 or float32, not bool"),
    ((IMAGE.astype(complex), 2, 0.1), TypeError, "The argument 'image' must be real, not complex"),
    ((IMAGE.astype(np.complex64), 2, 0.1), TypeError, "The argument 'image' must be real, not complex"),
    ((np.array(["a"]), 2, 0.1), TypeError, "The argument 'image' must be float64 or float32, not <U1"),
    ((np.ones(5), 2, 0.1), ValueError, "The argument 'image' must be 2-D, not 1-D"),
    ((np.ones((3, 3, 3)), 2, 0.1), ValueError, "The argument 'image' must be 2-D, not 3-D"),
    ((IMAGE, 1, 0.1), ValueError, N_MESSAGE),
    ((IMAGE, 1.99, 0.1), ValueError, N_MESSAGE),
    ((IMAGE, -3, 0.1), ValueError, N_MESSAGE),
    ((IMAGE, float("nan"), 0.1), ValueError, N_MESSAGE),
    ((IMAGE, float("inf"), 0.1), ValueError, N_MESSAGE),
    ((IMAGE, 2 ** 31, 0.1), ValueError, N_MESSAGE),
    ((IMAGE, 10 ** 400, 0.1), ValueError, N_MESSAGE),
    ((IMAGE, True, 0.1), ValueError, N_MESSAGE),
    ((IMAGE, np.array([]), 0.1), ValueError, N_MESSAGE),
    ((IMAGE, None, 0.1), TypeError, N_MESSAGE),
    ((IMAGE, "3", 0.1), TypeError, N_MESSAGE),
    ((IMAGE, 3 + 0j, 0.1), TypeError, N_MESSAGE),
    ((IMAGE, 2, None), TypeError, T_MESSAGE),
    ((IMAGE, 2, []), ValueError, T_MESSAGE),
    ((IMAGE, 2, "0.1"), TypeError, T_MESSAGE),
    ((IMAGE, 6, 0.1), ValueError, "The image is not valid"),
    ((np.ones((6, 5)), 6, 0.1), ValueError, "The image is not valid"),
    # Checked in the MEX function's order: the image's type, N, the
    # threshold, then the image's size.
    ((IMAGE.astype(np.int32), 1, None), TypeError, "The argument 'image' must be float64 or float32, not int32"),
    ((IMAGE, 1, None), ValueError, N_MESSAGE),
    ((IMAGE, 9, None), TypeError, T_MESSAGE),
])
def test_argument_errors(args, error, message):
    with pytest.raises(error) as caught:
        voral.classify(*args)
    assert str(caught.value) == message


@pytest.mark.parametrize("N, threshold", [
    (np.int16(3), np.float32(0.1)),
    (np.array([3, 99]), np.array([[0.1, 7.0]])),   # the first elements
    (3.7, 0.1),
    (np.uint8(3), True),
])
def test_scalars_are_read_as_the_mex_function_reads_them(N, threshold):
    np.testing.assert_array_equal(voral.classify(BIG, N, threshold),
                                  voral.classify(BIG, 3, float(np.asarray(threshold).flat[0])))


def test_threads_at_once_give_the_serial_masks():
    images = [_speckle(300, 257, seed) for seed in range(8)]
    expected = [voral.classify(image, 7, 0.2) for image in images]
    results = [None] * len(images)
    start = threading.Barrier(len(images))

    def work(k):
        start.wait()
        for _ in range(3):
            results[k] = voral.classify(np.asfortranarray(images[k]) if k % 2 else images[k], 7, 0.2)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(images))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for got, want in zip(results, expected):
        np.testing.assert_array_equal(got, want)


@pytest.mark.parametrize("call", ["classify", "liftfloor"])
def test_the_gil_is_released_during_the_call(call):
    """With a switch interval far longer than the calls, a thread that holds
    the GIL keeps it until it blocks: the main thread, woken as the worker
    enters its calls, runs before the last of them returns only if the calls
    release the GIL. The worker makes many calls one after another, so that
    on a busy machine the main thread has the time of all of them to be
    scheduled, not the time of one."""
    image = _speckle(2048, 2048, 3)
    run = {"classify": lambda: voral.classify(image, 11, 0.2),
           "liftfloor": lambda: voral.liftfloor(image)}[call]
    repeats = 40
    started = threading.Event()
    finished = []

    def worker():
        started.set()
        for _ in range(repeats):
            run()
            finished.append(True)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(100.0)
    try:
        thread = threading.Thread(target=worker)
        thread.start()
        started.wait()
        ran_during_the_calls = len(finished) < repeats
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert len(finished) == repeats and ran_during_the_calls
