"""The classifier and the floor lift over dask arrays of any chunking.

classify(darr, N, threshold) and statistic(darr, N) give, bit for bit, what
voral.classify and voral.statistic give on the whole array; liftfloor(darr)
what voral.liftfloor gives. Nothing is computed until the result is.

How the blocks are put together. The decision of the block whose top-left
element is (i, j) lands at (i + h, j + h), h = N // 2, so the value at
(r, c) reads rows r - h .. r + t and columns c - h .. c + t, t = N - 1 - h.
Each chunk is therefore extended by h rows and columns before it and t after
it (dask's asymmetric overlap, which leaves the image's outer sides
unpadded), classified as an image of its own, and cut back to its place:

* a chunk edge inside the image has the full margin, so none of the chunk's
  own positions falls in the extended piece's border and every one of them
  is computed from the same N-by-N block as in the whole-array call;
* a chunk edge on the image's side has no margin, and there the extended
  piece's border is the image's border, True in both calls;
* an extended piece with fewer than N rows (or columns) lies against the
  image's side, and all its chunk's rows (or columns) are then in the
  image's border: its result is all True (NaN for the statistic), which is
  what the whole-array call holds there.

Chunks thinner than the halo are merged with their neighbours first (dask
does this in its overlap step): a chunk can only lend a margin as wide as
itself. The result's chunks are the merged ones.

The floor lift's floor depends on the whole array: the smallest positive
single-precision element m. It is found in a first pass (the core's
smallest positive value per chunk, then their minimum, which is exact); the
core derives the floor from m, and raises each chunk to that one floor in a
second pass: the two steps of which voral.liftfloor is made.
"""

import numpy as np

import dask.array as da

import voral as _core
from voral import _floorclamp

__all__ = ["classify", "statistic", "liftfloor"]


def _as_dask(darr, name):
    if not isinstance(darr, da.Array):
        raise TypeError("voral.dask.%s takes a dask array; voral.%s takes a numpy array"
                        % (name, name))
    if darr.ndim != 2:
        raise ValueError("The image must be a 2-D array")
    return darr


def _margins(N):
    h = N // 2
    return h, N - 1 - h


def _check_with_core(call, darr, N, *rest):
    """Lets the compiled call refuse what it would refuse on the whole array.

    It is called on a small array of darr's dtype: N by N when darr holds
    that much, else 1 by 1 (too small for any N, as darr is), so that the
    argument errors and the too-small image error are the core's own, raised
    here and not when the result is computed.
    """
    n = _int_N(N)
    if n is not None and 2 <= n <= min(darr.shape):
        shape = (n, n)
    else:
        shape = (min(darr.shape[0], 1), min(darr.shape[1], 1))
    call(np.ones(shape, dtype=darr.dtype), N, *rest)
    if n is None:  # the core took an N that is no number: not expected
        raise ValueError("The parameter 'N' is not set correctly")


def _int_N(N):
    """N as the core reads it (its first element, truncated toward zero), None
    if it is no number."""
    try:
        from voral._scalars import first_element, truncated_to_int
    except ImportError:  # a package without the helper: plain numbers only
        first_element, truncated_to_int = (lambda v, name: float(v)), int
    try:
        return truncated_to_int(first_element(N, "N"))
    except (TypeError, ValueError, OverflowError):
        return None


def _block_call(call, N, fill, out_dtype, *rest):
    def run(piece):
        if piece.shape[0] < N or piece.shape[1] < N:
            return np.full(piece.shape, fill, dtype=out_dtype)
        return call(piece, N, *rest)
    return run


def _map_blocks_with_halo(call, darr, N, fill, out_dtype, *rest):
    _check_with_core(call, darr, N, *rest)
    n = _int_N(N)
    h, t = _margins(n)
    return da.map_overlap(
        _block_call(call, n, fill, out_dtype, *rest),
        darr,
        depth={0: (h, t), 1: (h, t)},
        boundary="none",
        trim=True,
        dtype=out_dtype,
        meta=np.empty((0, 0), dtype=out_dtype),
    )


def classify(darr, N, threshold):
    """voral.classify over a 2-D dask array: a lazy bool dask array of its shape.

    Equal, bit for bit, to voral.classify(darr.compute(), N, threshold) for any
    chunking; the argument errors are raised at once, as that call raises them.
    """
    darr = _as_dask(darr, "classify")
    return _map_blocks_with_halo(_core.classify, darr, N, True, np.bool_, threshold)


if hasattr(_core, "statistic"):

    def statistic(darr, N):
        """voral.statistic over a 2-D dask array: lazy float32, NaN on the border."""
        darr = _as_dask(darr, "statistic")
        return _map_blocks_with_halo(_core.statistic, darr, N, np.float32("nan"), np.float32)


# --- the floor lift ---------------------------------------------------------


def _smallest_positive(block):
    """The smallest positive single-precision value of block (+inf if none), as
    a one-element block of the per-chunk minima."""
    m = _floorclamp.smallest_positive(block)
    return np.full((1,) * np.ndim(block), m, dtype=np.float64)


def _floor_for(m):
    return np.full((), _floorclamp.floor_for(float(np.asarray(m).reshape(()))), dtype=np.float64)


def _raise_to_floor(block, floor):
    return _floorclamp.raise_to_floor(block, float(np.asarray(floor).reshape(())))


def liftfloor(darr):
    """voral.liftfloor over a dask array of any shape: lazy, of its shape and chunks.

    The floor is the whole array's, as in voral.liftfloor(darr.compute()): the
    smallest positive element is found over every chunk first, and every
    chunk is then raised to the one floor it gives.
    """
    if not isinstance(darr, da.Array):
        raise TypeError("voral.dask.liftfloor takes a dask array; voral.liftfloor takes a numpy array")
    # The core refuses what it refuses (dtype), and gives the result's dtype.
    out_dtype = _core.liftfloor(np.ones((1,) * darr.ndim, dtype=darr.dtype)).dtype
    per_chunk = darr.map_blocks(
        _smallest_positive,
        chunks=tuple((1,) * n for n in darr.numblocks),
        dtype=np.float64,
        meta=np.empty((0,) * darr.ndim, dtype=np.float64),
    )
    smallest = per_chunk.min()
    floor = smallest.map_blocks(_floor_for, dtype=np.float64, meta=np.empty((), dtype=np.float64))
    index = "".join(chr(ord("a") + k) for k in range(darr.ndim))
    return da.blockwise(
        _raise_to_floor, index, darr, index, floor, "",
        dtype=out_dtype,
        meta=np.empty((0,) * darr.ndim, dtype=out_dtype),
    )
