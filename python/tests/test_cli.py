"""python3 -m voral classify, run as a user runs it: /usr/bin/python3 in a subprocess."""

import os
import subprocess
import sys

import numpy as np
import pytest

rasterio = pytest.importorskip("rasterio")
from rasterio.transform import from_origin

import voral

PYTHON = "/usr/bin/python3"
CRS = "EPSG:32633"
TRANSFORM = from_origin(500000.0, 4100000.0, 10.0, 10.0)
ROWS, COLS = 40, 52


def run_cli(*args, timeout=120):
    env = dict(os.environ)
    # The subprocess imports the voral this process imports.
    env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    return subprocess.run([PYTHON, "-m", "voral", *map(str, args)], capture_output=True,
                          text=True, env=env, timeout=timeout)


def write_tif(path, bands, nodata=None, **extra):
    bands = np.asarray(bands)
    if bands.ndim == 2:
        bands = bands[None]
    profile = dict(driver="GTiff", width=bands.shape[2], height=bands.shape[1],
                   count=bands.shape[0], dtype=bands.dtype, crs=CRS, transform=TRANSFORM,
                   nodata=nodata, **extra)
    with rasterio.open(path, "w", **profile) as dst:
        dst.write(bands)
    return path


def read_tif(path):
    with rasterio.open(path) as src:
        return src.read(1), src.profile, src.compression


def amplitude_scene(rows=ROWS, cols=COLS, seed=3):
    """4-look float32 amplitudes, flat on the left, four times brighter on the right."""
    rng = np.random.default_rng(seed)
    intensity = rng.gamma(4.0, 0.25, size=(rows, cols))
    intensity[:, cols // 2:] *= 4.0
    intensity[rows // 2, cols // 4] *= 50.0
    return np.sqrt(intensity).astype(np.float32)


@pytest.fixture
def scene_tif(tmp_path):
    data = amplitude_scene()
    return write_tif(tmp_path / "scene.tif", data), data


def assert_only(folder, names):
    """Nothing in folder but names: no output where none is due, no temporary left."""
    assert sorted(os.listdir(folder)) == sorted(names)


@pytest.mark.parametrize("N, window_rows", [(7, None), (7, 1), (4, 3), (2, 5), (11, 7), (21, 2)])
def test_round_trip(tmp_path, scene_tif, N, window_rows):
    path, data = scene_tif
    out = tmp_path / "mask.tif"
    extra = [] if window_rows is None else ["--window-rows", window_rows]
    r = run_cli("classify", path, out, "-N", N, "--pfa", 0.02, "--looks", 4, *extra)
    assert r.returncode == 0, r.stderr
    assert r.stderr == ""  # no progress bar when stderr is no terminal
    mask, profile, compression = read_tif(out)
    assert profile["dtype"] == "uint8" and profile["count"] == 1
    assert (profile["height"], profile["width"]) == data.shape
    assert profile["crs"] == rasterio.crs.CRS.from_string(CRS)
    assert profile["transform"] == TRANSFORM
    assert compression == rasterio.enums.Compression.deflate
    want = voral.classify(data, N, voral.threshold(N, 4, 0.02)).astype(np.uint8)
    assert 0 < want.mean() < 1
    np.testing.assert_array_equal(mask, want)
    assert_only(tmp_path, ["scene.tif", "mask.tif"])


def test_patch_gives_the_looks(tmp_path, scene_tif):
    path, data = scene_tif
    out = tmp_path / "mask.tif"
    r = run_cli("classify", path, out, "-N", 5, "--pfa", 0.01, "--patch", "22:40,0:26")
    assert r.returncode == 0, r.stderr
    L, _ = voral.looks(data[22:40, 0:26])
    assert "looks" in r.stderr and len(r.stderr.strip().splitlines()) == 1
    want = voral.classify(data, 5, voral.threshold(5, L, 0.01)).astype(np.uint8)
    np.testing.assert_array_equal(read_tif(out)[0], want)


def block_touches(invalid, N):
    """The no-data rule written out: position (r, c) is touched when its block
    rows r - N//2 .. r + (N-1)//2, columns likewise, hold an invalid pixel."""
    h, t = N // 2, N - 1 - N // 2
    rows, cols = invalid.shape
    out = np.zeros_like(invalid)
    for r, c in np.argwhere(invalid):
        out[max(0, r - t):r + h + 1, max(0, c - t):c + h + 1] = True
    return out


@pytest.mark.parametrize("N, window_rows", [(5, 3), (6, None), (2, 1)])
def test_nodata(tmp_path, N, window_rows):
    data = amplitude_scene()
    invalid = np.zeros(data.shape, bool)
    invalid[10, 8] = invalid[11, 40] = True      # single pixels, both halves
    invalid[30:33, 0:4] = True                   # a patch on the left edge
    invalid[0, 20] = True                        # on the border
    invalid[3:5, 10:12] = True                   # a square that straddles windows
    stored = data.copy()
    stored[invalid] = -9999.0
    stored[25, 30] = np.nan                      # NaN counts as no-data too
    invalid[25, 30] = True
    path = write_tif(tmp_path / "nodata.tif", stored, nodata=-9999.0)
    out = tmp_path / "mask.tif"
    extra = [] if window_rows is None else ["--window-rows", window_rows]
    r = run_cli("classify", path, out, "-N", N, "--looks", 4, "--pfa", 0.05, *extra)
    assert r.returncode == 0, r.stderr
    mask = read_tif(out)[0].astype(bool)
    touched = block_touches(invalid, N)
    # Every block holding no-data is 1, the no-data pixels themselves too.
    assert mask[touched].all() and mask[invalid].all()
    # Every other position is decided as on an image without no-data, for any
    # values the no-data pixels might have held.
    t = voral.threshold(N, 4, 0.05)
    for fill in (data, np.full(data.shape, 1e-3, np.float32)):
        image = np.where(invalid, fill, data)
        want = voral.classify(image, N, t)
        np.testing.assert_array_equal(mask[~touched], want[~touched])
    assert (~mask[~touched]).any()


def test_intensity_and_db(tmp_path):
    rng = np.random.default_rng(9)
    # Amplitudes whose squares and square roots are exact in single precision.
    amplitude = rng.integers(1, 60, size=(ROWS, COLS)).astype(np.float32)
    amplitude[:, COLS // 2:] *= 2
    amp = write_tif(tmp_path / "amp.tif", amplitude)
    inten = write_tif(tmp_path / "int.tif", amplitude ** 2)
    db = 20.0 * np.log10(amplitude.astype(np.float64)) + 0.5
    dbf = write_tif(tmp_path / "db.tif", db.astype(np.float32))
    args = ["-N", 5, "--looks", 3, "--pfa", 0.05]
    masks = {}
    for name, path, flag in [("amp", amp, []), ("int", inten, ["--intensity"]),
                             ("db", dbf, ["--db"])]:
        r = run_cli("classify", path, tmp_path / (name + "_mask.tif"), *args, *flag)
        assert r.returncode == 0, r.stderr
        masks[name] = read_tif(tmp_path / (name + "_mask.tif"))[0]
    np.testing.assert_array_equal(masks["int"], masks["amp"])
    t = voral.threshold(5, 3, 0.05)
    stored_db = db.astype(np.float32).astype(np.float64)
    want_db = voral.classify(10.0 ** (stored_db / 20.0), 5, t).astype(np.uint8)
    np.testing.assert_array_equal(masks["db"], want_db)
    # Read as amplitudes, the same values give another mask.
    r = run_cli("classify", dbf, tmp_path / "wrong.tif", *args)
    assert r.returncode == 0
    assert not np.array_equal(read_tif(tmp_path / "wrong.tif")[0], want_db)


def test_integer_band(tmp_path):
    # A uint16 band with 0 as its nodata value: read in double precision, the
    # zeros no-data, the mask as voral.classify gives it on the same values.
    rng = np.random.default_rng(4)
    counts = rng.integers(200, 900, size=(ROWS, COLS)).astype(np.uint16)
    counts[:, COLS // 2:] *= 3
    counts[20:23, 5] = 0
    path = write_tif(tmp_path / "counts.tif", counts, nodata=0)
    r = run_cli("classify", path, tmp_path / "m.tif", "-N", 4, "--looks", 2, "--pfa", 0.05)
    assert r.returncode == 0, r.stderr
    invalid = counts == 0
    touched = block_touches(invalid, 4)
    want = voral.classify(counts.astype(np.float64), 4, voral.threshold(4, 2, 0.05))
    mask = read_tif(tmp_path / "m.tif")[0].astype(bool)
    assert mask[touched].all()
    np.testing.assert_array_equal(mask[~touched], want[~touched])


def test_band(tmp_path):
    a, b = amplitude_scene(seed=1), amplitude_scene(seed=2)[:, ::-1].copy()
    path = write_tif(tmp_path / "two.tif", np.stack([a, b]))
    r = run_cli("classify", path, tmp_path / "m.tif", "-N", 3, "--looks", 4, "--band", 2)
    assert r.returncode == 0, r.stderr
    want = voral.classify(b, 3, voral.threshold(3, 4, 1e-3)).astype(np.uint8)
    np.testing.assert_array_equal(read_tif(tmp_path / "m.tif")[0], want)


BAD = [
    # (name, arguments after IN OUT, expected exit status, words in the message)
    ("missing input", ["-N", 7, "--looks", 4], 1, "cannot open", "missing.tif"),
    ("several bands", ["-N", 7, "--looks", 4], 2, "--band", "two.tif"),
    ("band out of range", ["-N", 7, "--looks", 4, "--band", 3], 2, "--band 3", "two.tif"),
    ("band 0", ["-N", 7, "--looks", 4, "--band", 0], 2, "--band 0", "two.tif"),
    ("patch outside", ["-N", 7, "--patch", "30:45,0:20"], 2, "not inside", "scene.tif"),
    ("patch empty", ["-N", 7, "--patch", "10:10,0:20"], 2, "not inside", "scene.tif"),
    ("patch too small", ["-N", 7, "--patch", "0:6,0:20"], 2, "smaller than", "scene.tif"),
    ("patch syntax", ["-N", 7, "--patch", "0:20"], 2, "ROW0:ROW1,COL0:COL1", "scene.tif"),
    ("patch with no-data", ["-N", 3, "--patch", "0:12,0:12"], 1, "no-data", "nodata.tif"),
    ("patch not positive", ["-N", 3, "--patch", "0:12,20:32"], 1, "positive", "zeros.tif"),
    ("image too small", ["-N", 7, "--looks", 4], 2, "smaller than", "thin.tif"),
    ("N 1", ["-N", 1, "--looks", 4], 2, "'N'", "scene.tif"),
    ("N 65", ["-N", 65, "--looks", 4], 2, "'N'", "scene.tif"),
    ("N not a number", ["-N", "seven", "--looks", 4], 2, "-N", "scene.tif"),
    ("pfa 0.7", ["-N", 7, "--looks", 4, "--pfa", 0.7], 2, "'pfa'", "scene.tif"),
    ("pfa NaN", ["-N", 7, "--looks", 4, "--pfa", "nan"], 2, "'pfa'", "scene.tif"),
    ("looks 0.01", ["-N", 7, "--looks", 0.01], 2, "'looks'", "scene.tif"),
    ("no looks", ["-N", 7], 2, "--looks", "scene.tif"),
    ("looks and patch", ["-N", 7, "--looks", 4, "--patch", "0:20,0:20"], 2, "--patch", "scene.tif"),
    ("intensity and db", ["-N", 7, "--looks", 4, "--intensity", "--db"], 2, "--db", "scene.tif"),
    ("not a GeoTIFF", ["-N", 7, "--looks", 4], 1, "cannot open", "text.tif"),
]


@pytest.fixture
def inputs(tmp_path):
    write_tif(tmp_path / "scene.tif", amplitude_scene())
    write_tif(tmp_path / "two.tif", np.stack([amplitude_scene(seed=1), amplitude_scene(seed=2)]))
    holes = amplitude_scene()
    holes[5, 5] = -1.0
    write_tif(tmp_path / "nodata.tif", holes, nodata=-1.0)
    zeros = amplitude_scene()
    zeros[3, 25] = 0.0
    write_tif(tmp_path / "zeros.tif", zeros)
    write_tif(tmp_path / "thin.tif", amplitude_scene(rows=6, cols=50))
    (tmp_path / "text.tif").write_text("not an image\n")
    return tmp_path


@pytest.mark.parametrize("case", BAD, ids=[c[0] for c in BAD])
def test_bad_input(inputs, case):
    name, args, status, words, source = case
    before = sorted(os.listdir(inputs))
    r = run_cli("classify", inputs / source, inputs / "out.tif", *args)
    assert r.returncode == status, (r.returncode, r.stderr)
    lines = r.stderr.strip().splitlines()
    assert len(lines) == 1, r.stderr
    assert lines[0].startswith("voral: error: ") and words in lines[0], lines[0]
    assert r.stdout == ""
    assert_only(inputs, before)


def test_output_folder_missing(scene_tif, tmp_path):
    path, _ = scene_tif
    r = run_cli("classify", path, tmp_path / "no" / "mask.tif", "-N", 5, "--looks", 4)
    assert r.returncode == 1 and "cannot write" in r.stderr
    assert len(r.stderr.strip().splitlines()) == 1


def test_output_is_the_input(scene_tif, tmp_path):
    path, _ = scene_tif
    before = path.read_bytes()
    r = run_cli("classify", path, tmp_path / "." / "scene.tif", "-N", 5, "--looks", 4)
    assert r.returncode == 2 and "is the input" in r.stderr
    assert path.read_bytes() == before
    assert_only(tmp_path, ["scene.tif"])


def test_failure_midway_leaves_nothing(tmp_path):
    # A file whose later strips are cut off: the first windows are read and
    # written, then reading fails. Neither the output nor a temporary may stay,
    # and an older output of the same name must be left as it was.
    data = amplitude_scene(rows=400, cols=64)
    path = write_tif(tmp_path / "cut.tif", data, tiled=False, blockysize=8)
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        f.truncate(size // 2)
    old = tmp_path / "mask.tif"
    old.write_bytes(b"an older mask")
    r = run_cli("classify", path, old, "-N", 5, "--looks", 4, "--window-rows", 16)
    assert r.returncode != 0
    assert len(r.stderr.strip().splitlines()) == 1 and r.stderr.startswith("voral: error: ")
    assert old.read_bytes() == b"an older mask"
    assert_only(tmp_path, ["cut.tif", "mask.tif"])


def test_on_a_dask_cluster(tmp_path, scene_tif):
    distributed = pytest.importorskip("distributed")
    path, data = scene_tif
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster:
        r = run_cli("classify", path, tmp_path / "mask.tif", "-N", 6, "--looks", 4, "--pfa", 0.02,
                    "--window-rows", 3, "--scheduler", cluster.scheduler_address)
    assert r.returncode == 0, r.stderr
    want = voral.classify(data, 6, voral.threshold(6, 4, 0.02)).astype(np.uint8)
    np.testing.assert_array_equal(read_tif(tmp_path / "mask.tif")[0], want)
