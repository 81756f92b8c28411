"""Puts the package under test first on the path: the build's package
folder from VORAL_PYTHON_PATH (CTest sets it to <build>/python); without it,
whatever `import voral` finds (an installed package). Also the fixtures that
run Octave."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest

_REPO = pathlib.Path(os.environ.get("VORAL_SOURCE_DIR",
                                    pathlib.Path(__file__).resolve().parents[2]))

_built = os.environ.get("VORAL_PYTHON_PATH")
if _built:
    sys.path.insert(0, _built)


@pytest.fixture(scope="session")
def repo_root():
    return _REPO


def _octave_program():
    return os.environ.get("VORAL_OCTAVE") or shutil.which("octave-cli") or shutil.which("octave")


@pytest.fixture(scope="session")
def octave():
    """Runs Octave code with classifier/ and the MEX build on the path;
    returns its standard output. Skips when Octave is absent."""
    program = _octave_program()
    if not program:
        pytest.skip("Octave not found")
    # The M-files; the MEX build, when there is one, before them (its help
    # files stand beside the MEX files).
    paths = [str(_REPO / "classifier"), str(_REPO / "floorclamp")]
    mex = os.environ.get("VORAL_MEX_DIR")
    if mex and os.path.isdir(mex):
        paths.insert(0, os.path.abspath(mex))

    def run(code, timeout=120):
        # addpath puts each folder first: the last added is searched first.
        prelude = "".join("addpath('%s');" % p for p in reversed(paths))
        result = subprocess.run(
            [program, "--no-gui", "--no-window-system", "--norc", "--quiet", "--eval",
             prelude + code],
            capture_output=True, text=True, timeout=timeout)
        if result.returncode != 0:
            raise AssertionError("Octave failed:\n" + result.stdout + result.stderr)
        return result.stdout

    return run


@pytest.fixture(scope="session")
def mex_dir():
    """The folder of the MEX build (CTest's VORAL_MEX_DIR); skips without one."""
    mex = os.environ.get("VORAL_MEX_DIR")
    if not mex or not os.path.exists(os.path.join(mex, "VORAL_classifier.mex")):
        pytest.skip("no MEX build (VORAL_MEX_DIR)")
    return mex
