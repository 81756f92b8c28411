"""voral.statistic: the MEX function's values bit for bit (run in Octave),
the identity with voral.classify's masks at every threshold, the NaN border,
every layout read in place with the same values, and the argument checks."""

import numpy as np
import pytest

import voral


def _speckle(rows, cols, seed, looks=4):
    rng = np.random.RandomState(seed)
    intensity = rng.gamma(looks, 1.0 / looks, (rows, cols))
    intensity[:, cols // 2:] *= 3.0
    return np.sqrt(intensity)


def _with_specials(image, seed):
    out = image.copy()
    rng = np.random.RandomState(seed)
    for value in (0.0, -1.0, np.nan, np.inf, -np.inf, 1e-300, 1e300):
        out[rng.randint(0, image.shape[0], 3), rng.randint(0, image.shape[1], 3)] = value
    return out


# (name, image, N): float64 values that single precision does not hold, the
# values that make a block's statistic infinite or NaN, N as a float.
CASES = [
    ("N=2", _speckle(67, 83, 5), 2),
    ("N=7", _speckle(67, 83, 5), 7),
    ("N=11.5 (truncated)", _speckle(67, 83, 5), 11.5),
    ("specials", _with_specials(_speckle(67, 83, 5), 6), 5),
    ("N as large as the image", _speckle(9, 12, 7), 9),
    ("tiny values", _speckle(40, 50, 8) * 1e-20, 3),
]


def _bits(a):
    return np.ascontiguousarray(a, dtype=np.float32).view(np.uint32)


def _border(shape, N):
    N = int(N)
    h = N // 2
    frame = np.ones(shape, dtype=bool)
    frame[h:shape[0] - (N - 1 - h), h:shape[1] - (N - 1 - h)] = False
    return frame


def test_values_match_the_mex_function(octave, mex_dir, tmp_path):
    lines = []
    for k, (_, image, N) in enumerate(CASES):
        image.ravel(order="F").tofile(tmp_path / ("%d.bin" % k))
        lines.append(
            "f = fopen('%s'); A = reshape(fread(f, Inf, 'double'), %d, %d); fclose(f);"
            "S = VORAL_statistic(A, %r); assert(isa(S, 'single'));"
            "f = fopen('%s', 'w'); fwrite(f, S, 'single'); fclose(f);"
            % (tmp_path / ("%d.bin" % k), image.shape[0], image.shape[1], N,
               tmp_path / ("%d.S" % k)))
    octave("\n".join(lines))
    for k, (name, image, N) in enumerate(CASES):
        expected = np.fromfile(tmp_path / ("%d.S" % k), dtype=np.float32).reshape(
            image.shape, order="F")
        np.testing.assert_array_equal(_bits(voral.statistic(image, N)), _bits(expected),
                                      err_msg=name)


@pytest.mark.parametrize("name,image,N", CASES, ids=[c[0] for c in CASES])
def test_classify_is_the_statistic_against_the_threshold(name, image, N):
    S = voral.statistic(image, N)
    border = _border(image.shape, N)
    assert np.isnan(S[border]).all(), name
    inner = S[~border]
    finite = inner[np.isfinite(inner)]
    # Thresholds at the statistic's own values and their float neighbours,
    # where a comparison off by one ulp would show, and the specials.
    picks = np.unique(finite)[:: max(1, finite.size // 12)]
    thresholds = np.concatenate([picks, np.nextafter(picks, np.float32(np.inf)),
                                 np.nextafter(picks, np.float32(-np.inf)),
                                 np.float32([np.inf, -np.inf, np.nan, 0.0])])
    for t in thresholds:
        mask = voral.classify(image, N, float(t))
        assert mask[border].all(), name
        np.testing.assert_array_equal(mask[~border], inner >= t,
                                      err_msg="%s at threshold %r" % (name, t))


def test_values_are_the_block_statistic():
    """Within single precision of log(mean(x^2)) - mean(log(x^2)) in double."""
    image = _speckle(60, 64, 11)
    N = 5
    S = voral.statistic(image, N)
    x2 = image.astype(np.float32).astype(np.float64) ** 2
    windows = np.lib.stride_tricks.sliding_window_view(x2, (N, N))
    exact = np.log(windows.mean(axis=(2, 3))) - np.log(windows).mean(axis=(2, 3))
    got = S[N // 2:N // 2 + exact.shape[0], N // 2:N // 2 + exact.shape[1]]
    # The sums are single precision: an absolute error of a few 1e-6 at these values.
    assert np.max(np.abs(got - exact)) < 2e-5
    assert np.max(np.abs(got - exact)) > 0  # single, not double, arithmetic


@pytest.mark.parametrize("view", [
    np.asfortranarray,
    lambda a: np.asfortranarray(a, dtype=np.float32),
    lambda a: a[::-1],
    lambda a: a.astype(np.float32)[:, ::-1],
    lambda a: a[::2, ::2],
    lambda a: np.asfortranarray(a)[7:120, 3:150],
    lambda a: a.T,
], ids=["Fortran", "Fortran float32", "reversed rows", "reversed columns float32",
        "steps", "Fortran slice", "transposed"])
def test_every_layout_gives_the_values_of_a_contiguous_copy(view):
    image = view(_speckle(150, 170, 12))
    expected = voral.statistic(np.ascontiguousarray(image, dtype=np.float32), 7)
    got = voral.statistic(image, 7)
    np.testing.assert_array_equal(_bits(got), _bits(expected))
    if image.flags.f_contiguous and not image.flags.c_contiguous:
        assert got.flags.f_contiguous


@pytest.mark.parametrize("args,error,message", [
    ((np.ones((5, 5), dtype=np.int32), 3), TypeError, "'image'"),
    ((np.ones((5, 5), dtype=complex), 3), TypeError, "complex"),
    ((np.ones(25), 3), ValueError, "2-D"),
    ((np.ones((5, 5)), 1), ValueError, "The parameter 'N' is not set correctly"),
    ((np.ones((5, 5)), float("nan")), ValueError, "The parameter 'N' is not set correctly"),
    ((np.ones((5, 5)), 6), ValueError, "The image is not valid"),
    ((np.ones((4, 9)), 5), ValueError, "The image is not valid"),
])
def test_bad_arguments(args, error, message):
    with pytest.raises(error, match=message.replace("(", r"\(")):
        voral.statistic(*args)
