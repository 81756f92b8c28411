"""voral.liftfloor: the MEX function's results on float64 (run in Octave),
float32 as the float64 lift rounded, every shape and order, the two steps
for piecewise lifts, and the argument checks."""

import numpy as np
import pytest

import voral
from voral import _floorclamp


def _cases():
    rng = np.random.RandomState(21)
    speckle = rng.gamma(2, 0.5, (37, 45))
    with_zeros = speckle.copy()
    with_zeros[rng.rand(37, 45) < 0.1] = 0.0
    with_zeros[rng.rand(37, 45) < 0.05] = -2.0
    specials = with_zeros.copy()
    specials.flat[[3, 50, 99, 400, 700]] = [np.nan, np.inf, -np.inf, -0.0, 1e-310]
    return [
        ("speckle", speckle),
        ("zeros and negatives", with_zeros),
        ("specials", specials),
        ("tiny smallest value", np.where(with_zeros > 0, with_zeros * 1e-35, with_zeros)),
        ("rounds to zero in single", np.array([[1e-50, 0.0], [-1.0, 3.0]])),
        ("no positive value", np.array([[0.0, -1.0], [np.nan, -np.inf]])),
        ("huge values", np.array([[1e39, 0.0], [3.4e38, 1.0]])),
        # Longer than the lift's chunk (2048), the smallest value late, so
        # that earlier chunks are written again with the lower floor.
        ("floor falls late", np.concatenate([np.r_[0.0, 5.0, -1.0], rng.rand(6000) + 1,
                                             [1e-3, 0.0]]).reshape(-1, 1)),
    ]


CASES = _cases()


@pytest.fixture(scope="module")
def mex_results(octave, mex_dir, tmp_path_factory):
    folder = tmp_path_factory.mktemp("liftfloor")
    lines = []
    for k, (_, A) in enumerate(CASES):
        A.ravel(order="F").tofile(folder / ("%d.in" % k))
        lines.append("f = fopen('%s'); A = reshape(fread(f, Inf, 'double'), %d, %d); fclose(f);"
                     "f = fopen('%s', 'w'); fwrite(f, liftfloor(A), 'double'); fclose(f);"
                     % (folder / ("%d.in" % k), A.shape[0], A.shape[1], folder / ("%d.out" % k)))
    octave("\n".join(lines))
    return [np.fromfile(folder / ("%d.out" % k)).reshape(A.shape, order="F")
            for k, (_, A) in enumerate(CASES)]


def _same_bits(a, b):
    return a.dtype == b.dtype and a.shape == b.shape and np.array_equal(
        np.ascontiguousarray(a).view(np.uint8), np.ascontiguousarray(b).view(np.uint8))


def test_float64_matches_the_mex_function_bit_for_bit(mex_results):
    raised = 0
    for (name, A), expected in zip(CASES, mex_results):
        for layout in (A, np.asfortranarray(A), A[::-1, ::-1].copy()[::-1, ::-1]):
            assert _same_bits(voral.liftfloor(layout), expected), name
        raised += int(np.sum(voral.liftfloor(A) != A))
    assert raised > 100


def test_float32_is_the_float64_lift_in_single_precision():
    for name, A in CASES:
        with np.errstate(over="ignore"):  # 1e39 becomes inf, as in the MEX call
            single = A.astype(np.float32)
        lifted = voral.liftfloor(single)
        assert lifted.dtype == np.float32
        expected = voral.liftfloor(single.astype(np.float64)).astype(np.float32)
        assert _same_bits(lifted, expected), name


@pytest.mark.parametrize("shape", [(), (1,), (7,), (0,), (3, 0), (2, 3, 4), (5, 1, 2, 3)])
@pytest.mark.parametrize("dtype", [np.float64, np.float32])
def test_every_shape_and_order_keeps_its_shape(shape, dtype):
    rng = np.random.RandomState(len(shape))
    A = np.asarray(rng.rand(*shape) - 0.3).astype(dtype)
    for order in ("C", "F"):
        B = voral.liftfloor(np.asarray(A, order=order))
        assert B.shape == A.shape and B.dtype == A.dtype
        if A.ndim > 1 and A.size > 1:
            assert B.flags.f_contiguous == (order == "F")
        # The values are the flat lift's: the floor is the whole array's.
        flat = voral.liftfloor(A.reshape(-1, 1))
        np.testing.assert_array_equal(B.reshape(-1), flat.reshape(-1))


def test_a_strided_view_gives_the_lift_of_its_copy():
    A = CASES[1][1]
    view = A[::3, 1::2]
    np.testing.assert_array_equal(voral.liftfloor(view), voral.liftfloor(view.copy()))
    np.testing.assert_array_equal(voral.liftfloor(A.T), voral.liftfloor(A).T)


def test_the_two_steps_give_the_lift():
    """Pieces lifted with the floor of the whole, from the minimum of their
    smallest positive values, give the lift of the whole."""
    for name, A in CASES:
        for dtype in (np.float64, np.float32):
            with np.errstate(over="ignore"):
                whole = A.astype(dtype)
            pieces = np.array_split(whole, 3, axis=0)
            m = min(_floorclamp.smallest_positive(p) for p in pieces if p.size)
            floor = _floorclamp.floor_for(m)
            lifted = np.concatenate([_floorclamp.raise_to_floor(p, floor) for p in pieces])
            assert _same_bits(lifted, voral.liftfloor(whole)), (name, dtype)


@pytest.mark.parametrize("A, message", [
    (np.zeros((2, 2), dtype=np.int32), "The argument 'A' must be float64 or float32, not int32"),
    (np.zeros((2, 2), dtype=complex), "The argument 'A' must be real, not complex"),
    (np.zeros(3, dtype=np.longdouble), "The argument 'A' must be float64 or float32, not float128"),
])
def test_argument_errors(A, message):
    with pytest.raises(TypeError) as caught:
        voral.liftfloor(A)
    assert str(caught.value) == message


def test_the_input_is_left_alone():
    A = CASES[2][1].copy()
    before = A.copy()
    voral.liftfloor(A)
    assert _same_bits(A, before)
