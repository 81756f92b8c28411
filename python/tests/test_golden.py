"""voral.classify and voral.liftfloor against the hashes that
tests/cpp/golden_results_test.cpp recorded from the plain reference path, on
the same inputs made again in Python (golden_scenes.py)."""

import numpy as np
import pytest

import voral

import golden_scenes as g


@pytest.fixture(scope="module")
def scenes():
    return g.scenes()


def _mask_hash(scenes, prepare):
    masks = []
    for image in scenes:
        for N in (2, 3, 5, 7, 11):
            for t in g.thresholds(image, N):
                mask = voral.classify(prepare(image), N, t)
                assert mask.shape == image.shape and mask.dtype == np.bool_
                masks.append(np.ascontiguousarray(mask).view(np.uint8))
    return g.fnv1a(masks), sum(int(m.sum()) for m in masks), sum(int((m == 0).sum()) for m in masks)


# The scenes as float32 in C order, widened to float64 (exact, so the same
# masks), in Fortran order (the MEX layout), and as a reversed view of a
# reversed copy (negative strides on both axes, read in place).
LAYOUTS = {
    "float32": lambda a: a,
    "float64": lambda a: a.astype(np.float64),
    "float64, Fortran order": lambda a: np.asfortranarray(a, dtype=np.float64),
    "float32, Fortran order": np.asfortranarray,
    "float32, negative strides": lambda a: a[::-1, ::-1].copy()[::-1, ::-1],
}


@pytest.mark.parametrize("layout", LAYOUTS)
def test_masks_reproduce_the_recorded_hash(scenes, layout):
    digest, ones, zeros = _mask_hash(scenes, LAYOUTS[layout])
    assert ones > 50000 and zeros > 50000
    assert digest == g.MASK_HASH, hex(digest)


def test_clamped_images_reproduce_the_recorded_hash(scenes):
    chunks = []
    raised = 0
    for image in scenes:
        image = image.copy()
        rows, cols = image.shape
        for r in range(0, rows, 3):
            image[r, r % cols] = 0.0
        for r in range(1, rows, 5):
            image[r, (3 * r) % cols] = -image[r, 0]
        positive = image[(image > 0) & np.isfinite(image)]
        e0 = g.binary_exponent(positive.min())
        lifted = voral.liftfloor(image)
        assert lifted.dtype == np.float32
        # The float64 path gives the same values, widened.
        np.testing.assert_array_equal(voral.liftfloor(image.astype(np.float64)),
                                      lifted.astype(np.float64))
        raised += int(np.sum(~((lifted == image) | (np.isnan(lifted) & np.isnan(image)))))
        chunks.append(np.int32(e0).tobytes())
        chunks.append(lifted.tobytes())
    assert raised > 0
    digest = g.fnv1a(chunks)
    assert digest == g.CLAMP_HASH, hex(digest)
