"""voral.threshold and voral.looks against VORAL_threshold.m and
VORAL_looks.m, run live in Octave on one table of cases each: the same
values, the same warnings and the same errors."""

import math
import warnings

import numpy as np
import pytest
from scipy.special import psi

import voral
from voral import _threshold

THRESHOLD_CASES = [(N, L, p) for N in (2, 3, 7, 11, 31, 64)
                   for L in (0.05, 0.7, 1, 4, 30, 1e3, 1e5, 1e6)
                   for p in (1e-6, 1e-3, 0.05, 0.5)]


def _python_threshold(N, L, p):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        t = voral.threshold(N, L, p)
    return t, [w.category for w in caught]


@pytest.fixture(scope="module")
def octave_thresholds(octave):
    table = ";".join("%r %r %r" % case for case in THRESHOLD_CASES)
    out = octave("""
      warning('off', 'backtrace');
      c = [%s];
      for k = 1:rows(c)
        lastwarn('');
        t = VORAL_threshold(c(k, 1), c(k, 2), c(k, 3));
        [~, id] = lastwarn();
        printf('%%.17g %%d\\n', t, strcmp(id, 'ToolboxKestro:ZELM:VORAL_threshold:rounding'));
      end
    """ % table, timeout=300)
    rows = [line.split() for line in out.splitlines() if line.strip()]
    assert len(rows) == len(THRESHOLD_CASES)
    return {case: (float(t), w == "1") for case, (t, w) in zip(THRESHOLD_CASES, rows)}


def test_threshold_matches_octave(octave_thresholds):
    """The same value to 1e-12 relative, but for two allowances where the
    computation itself is less well conditioned than that:
    - t moves with the saddlepoint's search variable x, and Octave's fzero
      stops within its tolerance of the root (TolX 1e-14), this port at the
      root to full precision: x's 1e-12 relative;
    - t = psi(nL - s) - psi(L - s/n) - log(n) is a small difference of
      larger terms (many looks): a few roundings of those terms."""
    worst = 0.0
    for case, (expected, warned) in octave_thresholds.items():
        t, categories = _python_threshold(*case)
        _, s, x, dt_dx = _threshold._solve(*case)
        N, L, _ = case
        n = N * N
        terms = abs(psi(n * L - s)) + abs(psi(L - s / n)) + math.log(n)
        allowed = (1e-12 * abs(expected) + abs(dt_dx) * 1e-12 * max(1.0, abs(x))
                   + 4 * np.finfo(float).eps * terms)
        assert abs(t - expected) <= allowed, (case, t, expected)
        worst = max(worst, abs(t - expected) / abs(expected))
        assert (voral.RoundingWarning in categories) == warned, case
    print("largest relative difference from Octave: %.3g" % worst)
    # The table holds both kinds of case.
    assert any(w for _, w in octave_thresholds.values())
    assert not all(w for _, w in octave_thresholds.values())


@pytest.mark.parametrize("args, message", [
    ((1, 4, 1e-3), "The parameter 'N' is not set correctly"),
    ((65, 4, 1e-3), "The parameter 'N' is not set correctly"),
    ((7.5, 4, 1e-3), "The parameter 'N' is not set correctly"),
    ((float("nan"), 4, 1e-3), "The parameter 'N' is not set correctly"),
    (("7", 4, 1e-3), "The parameter 'N' is not set correctly"),
    (([7, 7], 4, 1e-3), "The parameter 'N' is not set correctly"),
    ((7, 0.049, 1e-3), "The parameter 'looks' is not set correctly: a real number from 0.05 to 1e6"),
    ((7, 1.0001e6, 1e-3), "The parameter 'looks' is not set correctly: a real number from 0.05 to 1e6"),
    ((7, float("inf"), 1e-3), "The parameter 'looks' is not set correctly: a real number from 0.05 to 1e6"),
    ((7, 1 + 1j, 1e-3), "The parameter 'looks' is not set correctly: a real number from 0.05 to 1e6"),
    ((7, 4, 9.9e-7), "The parameter 'pfa' is not set correctly"),
    ((7, 4, 0.51), "The parameter 'pfa' is not set correctly"),
    ((7, 4, None), "The parameter 'pfa' is not set correctly"),
])
def test_threshold_errors(args, message):
    with pytest.raises(ValueError) as error:
        voral.threshold(*args)
    assert str(error.value) == message


def test_threshold_takes_numpy_scalars_and_the_range_ends():
    assert voral.threshold(np.int8(7), np.float32(4), np.array([1e-3])) == voral.threshold(7, 4.0, 1e-3)
    for case in [(2, 0.05, 1e-6), (64, 1e6, 0.5), (True + 1, 1, 0.5)]:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", voral.RoundingWarning)
            assert math.isfinite(voral.threshold(*case))


# Patches for voral.looks: (name, array); amplitudes of gamma intensities of
# several shapes and sizes, float32, an image of intensities (the misfit
# warning), a nearly flat region, and the refused ones.
def _looks_patches():
    rng = np.random.RandomState(11)
    patches = [("two values", np.array([1.0, 2.0]))]
    for shape in (0.5, 1, 4, 50, 1000):
        for size in ((10, 10), (99, 1), (200, 300)):
            patches.append(("L=%g %s" % (shape, size), np.sqrt(rng.gamma(shape, 1 / shape, size))))
    patches.append(("float32", np.sqrt(rng.gamma(4, 0.25, (64, 64))).astype(np.float32)))
    patches.append(("intensities", rng.gamma(3, 1, (100, 100))))
    patches.append(("dB", 10 * np.log10(rng.gamma(3, 10, (50, 50)))))
    patches.append(("nearly flat", 1 + 1e-9 * rng.standard_normal((30, 30))))
    patches.append(("Fortran order", np.asfortranarray(np.sqrt(rng.gamma(2, 0.5, (40, 70))))))
    patches.append(("flat", np.full((5, 5), 3.0)))
    patches.append(("a zero", np.array([1.0, 0.0, 2.0])))
    patches.append(("a negative", np.array([1.0, -1.0, 2.0])))
    patches.append(("NaN", np.array([1.0, np.nan, 2.0])))
    patches.append(("one value", np.array([1.0])))
    return patches


LOOKS_PATCHES = _looks_patches()


@pytest.fixture(scope="module")
def octave_looks(octave, tmp_path_factory):
    folder = tmp_path_factory.mktemp("looks")
    reads = []
    for k, (_, A) in enumerate(LOOKS_PATCHES):
        path = folder / ("%d.bin" % k)
        kind = "single" if A.dtype == np.float32 else "double"
        A.ravel(order="F").tofile(path)  # column after column, as Octave reads it
        shape = A.shape if A.ndim == 2 else (A.size, 1)
        reads.append("f = fopen('%s'); A{%d} = reshape(fread(f, Inf, '%s=>%s'), %d, %d); fclose(f);"
                     % (path, k + 1, kind, kind, shape[0], shape[1]))
    out = octave("""
      warning('off', 'backtrace');
      %s
      for k = 1:numel(A)
        lastwarn('');
        try
          [L, se] = VORAL_looks(A{k});
          [~, id] = lastwarn();
          printf('ok %%.17g %%.17g %%d\\n', L, se, !isempty(strfind(id, 'notSpeckle')));
        catch err
          [~, id] = lastwarn();
          printf('error %%d %%s\\n', !isempty(strfind(id, 'notSpeckle')), err.message);
        end
      end
    """ % "\n".join(reads), timeout=300)
    return [line for line in out.splitlines() if line.startswith(("ok ", "error "))]


def test_looks_matches_octave(octave_looks):
    assert len(octave_looks) == len(LOOKS_PATCHES)
    kinds = set()
    for (name, A), line in zip(LOOKS_PATCHES, octave_looks):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            try:
                L, se = voral.looks(A)
                got = ("ok", L, se)
            except ValueError as error:
                got = ("error", str(error))
        warned = any(w.category is voral.NotSpeckleWarning for w in caught)
        if line.startswith("ok "):
            words = line.split()
            assert got[0] == "ok", (name, got)
            assert got[1] == pytest.approx(float(words[1]), rel=1e-12, abs=0), name
            assert got[2] == pytest.approx(float(words[2]), rel=1e-12, abs=0), name
            assert warned == (words[3] == "1"), name
        else:
            words = line.split(" ", 2)
            assert got == ("error", words[2]), name
            assert warned == (words[1] == "1"), name
        kinds.add((words[0], warned))
    # Results with and without the warning, errors with and without it.
    assert kinds == {("ok", False), ("ok", True), ("error", False), ("error", True)}


@pytest.mark.parametrize("value, error", [
    (np.array([1, 2, 3]), TypeError),
    (np.array([1 + 1j, 2]), TypeError),
    ([1.0, 2.0], None),
])
def test_looks_takes_floating_arrays_only(value, error):
    if error is None:
        assert voral.looks(value) == voral.looks(np.array(value))
    else:
        with pytest.raises(error, match="The amplitudes must be a real, full, floating-point array"):
            voral.looks(value)


def test_warning_classes():
    assert issubclass(voral.RoundingWarning, UserWarning)
    assert issubclass(voral.NotSpeckleWarning, UserWarning)
    assert voral.RoundingWarning is not voral.NotSpeckleWarning
