"""voral.dask against the whole-array calls: the same bits for every chunking."""

import numpy as np
import pytest

da = pytest.importorskip("dask.array")

import voral
import voral.dask as vdask


def speckle_scene(rows, cols, seed=7):
    """4-look amplitudes with a step, a bright target, a zero and special values.

    The step and the target give heterogeneous blocks, the flat parts
    homogeneous ones, and the zero, negative, NaN and infinite values take the
    classifier's special paths, so that a block cut wrongly changes the mask.
    """
    rng = np.random.default_rng(seed)
    intensity = rng.gamma(4.0, 0.25, size=(rows, cols))
    intensity[:, cols // 2:] *= 4.0
    intensity[rows // 3, cols // 4] *= 60.0
    image = np.sqrt(intensity)
    image[rows - 4, 3] = 0.0
    image[2, cols - 3] = -1.0
    image[rows // 2, 1] = np.nan
    image[rows - 2, cols - 2] = np.inf
    return image


# Chunkings of a 29 x 33 image: thin strips, single pixels, chunks smaller
# than most N, uneven chunks, chunks around N, and one chunk.
CHUNKINGS = {
    "one-row strips": ((1,) * 29, (33,)),
    "one-column strips": ((29,), (1,) * 33),
    "3x2": (3, 2),
    "uneven": ((5, 1, 13, 10), (2, 20, 1, 10)),
    "N-1 by N+1": None,  # set from N
    "one chunk": ((29,), (33,)),
}

NS = [2, 3, 4, 5, 8, 11, 21]


def chunks_for(name, N):
    if name == "N-1 by N+1":
        return (max(1, N - 1), N + 1)
    return CHUNKINGS[name]


def threshold_for(N):
    # A rate high enough that flat speckle gives some True among the False.
    return voral.threshold(N, 4.0, 0.05)


@pytest.fixture(scope="module")
def scene():
    return speckle_scene(29, 33)


def assert_same_mask(got, want):
    assert got.dtype == np.bool_ and got.shape == want.shape
    bad = np.argwhere(got != want)
    assert bad.size == 0, "differs at %d positions, first at %s" % (len(bad), bad[:3].tolist())


@pytest.mark.parametrize("name", list(CHUNKINGS))
@pytest.mark.parametrize("N", NS)
def test_classify_equals_whole_array(scene, N, name):
    t = threshold_for(N)
    want = voral.classify(scene, N, t)
    h, tail = N // 2, N - 1 - N // 2
    interior = want[h:want.shape[0] - tail, h:want.shape[1] - tail]
    assert interior.any() and not interior.all(), "the scene must give both decisions"
    darr = da.from_array(scene, chunks=chunks_for(name, N))
    got = vdask.classify(darr, N, t).compute(scheduler="threads")
    assert_same_mask(got, want)


def test_single_pixel_chunks():
    # Every chunk a pixel, an image of exactly N rows for the largest N.
    image = speckle_scene(21, 24, seed=3)
    for N in (2, 5, 21):
        t = threshold_for(N)
        got = vdask.classify(da.from_array(image, chunks=1), N, t).compute(scheduler="threads")
        assert_same_mask(got, voral.classify(image, N, t))


@pytest.mark.parametrize("dtype", [np.float32, np.float64])
def test_dtypes_round_as_the_core_does(dtype):
    # float64 values that differ below single precision: each chunk must round
    # them as the whole-array call does.
    image = speckle_scene(26, 30, seed=11).astype(dtype)
    for N in (3, 6):
        t = threshold_for(N)
        got = vdask.classify(da.from_array(image, chunks=(4, 7)), N, t).compute(scheduler="threads")
        assert_same_mask(got, voral.classify(image, N, t))


def test_threshold_edge_values(scene):
    # NaN marks every position homogeneous, -inf every defined one: the
    # border must still be True where the whole-array call has it.
    for t in (np.nan, -np.inf, np.inf):
        darr = da.from_array(scene, chunks=(2, 5))
        got = vdask.classify(darr, 5, t).compute(scheduler="threads")
        assert_same_mask(got, voral.classify(scene, 5, t))


def test_result_is_lazy_and_keeps_the_shape(scene):
    darr = da.from_array(scene, chunks=(4, 4))
    out = vdask.classify(darr, 7, threshold_for(7))
    assert isinstance(out, da.Array)
    assert out.shape == scene.shape and out.dtype == np.bool_


def core_error(call, *args):
    with pytest.raises(Exception) as info:
        call(*args)
    return info.type, str(info.value)


@pytest.mark.parametrize(
    "image, N, threshold",
    [
        (np.ones((6, 9)), 7, 0.5),  # fewer rows than N
        (np.ones((9, 6)), 7, 0.5),  # fewer columns than N
        (np.ones((9, 9)), 1, 0.5),  # N below 2
        (np.ones((9, 9)), np.nan, 0.5),
        (np.ones((9, 9)), 3, "x"),
        (np.ones((9, 9), dtype=np.int32), 3, 0.5),
        (np.ones((9, 9), dtype=np.complex128), 3, 0.5),
    ],
    ids=["rows<N", "cols<N", "N=1", "N=NaN", "threshold-str", "int32", "complex"],
)
def test_errors_are_the_cores_and_immediate(image, N, threshold):
    kind, message = core_error(voral.classify, image, N, threshold)
    darr = da.from_array(image, chunks=2)
    # Raised by the call itself, before any compute.
    with pytest.raises(kind) as info:
        vdask.classify(darr, N, threshold)
    assert str(info.value) == message


def test_numpy_input_refused():
    with pytest.raises(TypeError):
        vdask.classify(np.ones((9, 9)), 3, 0.5)
    with pytest.raises(ValueError):
        vdask.classify(da.ones((4, 9, 9), chunks=3), 3, 0.5)


needs_statistic = pytest.mark.skipif(not hasattr(voral, "statistic"),
                                     reason="voral.statistic is not in this build")


@needs_statistic
@pytest.mark.parametrize("name", ["one-row strips", "3x2", "uneven", "N-1 by N+1"])
@pytest.mark.parametrize("N", [2, 4, 7, 21])
def test_statistic_equals_whole_array(scene, N, name):
    want = voral.statistic(scene, N)
    got = vdask.statistic(da.from_array(scene, chunks=chunks_for(name, N)), N).compute(
        scheduler="threads")
    assert got.dtype == np.float32 and got.shape == want.shape
    # Bits: NaN where the whole-array call has NaN, the same float elsewhere.
    np.testing.assert_array_equal(got.view(np.uint32), want.view(np.uint32))


# --- the floor lift ----------------------------------------------------------


def lift_cases():
    rng = np.random.default_rng(5)
    base = rng.gamma(1.0, 1.0, size=(24, 30))
    base[base < 0.6] = 0.0
    base[3, 4] = -2.0
    base[20, 1] = -np.inf

    # The smallest positive value in one chunk only, far from the zeros: a
    # floor taken chunk by chunk would differ from the whole array's.
    far = base.copy()
    far[23, 29] = 3e-5
    # The reference must be float32(x): a double that rounds to zero is not
    # positive, and one just above a power of two rounds onto it.
    rounding = base.copy()
    rounding[0, 29] = 1e-50
    rounding[10, 10] = 2.0 ** -20 * (1 + 2.0 ** -30)
    # Subnormal reference 2^-149: a floor of +0; -0 stays, negatives become +0.
    subnormal = base.copy()
    subnormal[12, 0] = 2.0 ** -149
    subnormal[1, 1] = -0.0
    # Nothing positive and finite: nothing raised.
    nothing = np.where(base > 0, np.nan, base)
    nothing[5, 5] = np.inf
    return {"far": far, "rounding": rounding, "subnormal": subnormal, "no positive": nothing}


LIFT = lift_cases()


@pytest.mark.parametrize("dtype", [np.float64, np.float32])
@pytest.mark.parametrize("chunks", [(1, 30), (24, 1), (5, 7), ((3, 20, 1), (29, 1)), (24, 30)],
                         ids=["rows", "columns", "5x7", "uneven", "one"])
@pytest.mark.parametrize("case", list(LIFT))
def test_liftfloor_equals_whole_array(case, chunks, dtype):
    A = LIFT[case].astype(dtype)
    want = voral.liftfloor(A)
    got = vdask.liftfloor(da.from_array(A, chunks=chunks)).compute(scheduler="threads")
    assert got.dtype == want.dtype and got.shape == want.shape
    np.testing.assert_array_equal(got.view(np.uint8), want.view(np.uint8))


def test_liftfloor_cases_lift_something():
    # Guards the table above: the floors it compares are not all trivial.
    for case in ("far", "rounding", "subnormal"):
        A = LIFT[case]
        assert np.any(voral.liftfloor(A) != A.astype(np.float32)), case
    floor = voral.liftfloor(LIFT["far"])[0]
    chunk_floor = voral.liftfloor(LIFT["far"][:5, :7])[0]
    assert floor.min() != chunk_floor.min()


def test_liftfloor_any_shape():
    A = LIFT["far"].reshape(4, 6, 30)
    want = voral.liftfloor(A)
    got = vdask.liftfloor(da.from_array(A, chunks=(3, 4, 7))).compute(scheduler="threads")
    np.testing.assert_array_equal(got.view(np.uint8), want.view(np.uint8))


# --- a distributed cluster -------------------------------------------------------


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("distributed")
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None)
    c = distributed.Client(cluster)
    yield c
    c.close()
    cluster.close()


def test_on_a_local_cluster(client, scene):
    results = {}
    for N in (2, 5, 8, 21):
        t = threshold_for(N)
        for name in ("one-row strips", "uneven", "N-1 by N+1"):
            darr = da.from_array(scene, chunks=chunks_for(name, N))
            results[N, name] = (vdask.classify(darr, N, t), voral.classify(scene, N, t))
    lifted = vdask.liftfloor(da.from_array(LIFT["far"], chunks=(5, 7)))
    computed = client.compute([got for got, _ in results.values()] + [lifted], sync=True)
    for (key, (_, want)), got in zip(results.items(), computed):
        assert_same_mask(got, want)
    np.testing.assert_array_equal(computed[-1].view(np.uint8),
                                  voral.liftfloor(LIFT["far"]).view(np.uint8))
    # The work ran in the workers' processes.
    assert len(client.scheduler_info()["workers"]) == 2
