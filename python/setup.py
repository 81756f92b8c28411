"""Builds the package voral with the project's CMake build: the compiled
module voral._voral is configured and built from the repository's root (the
folder above this one) for the interpreter that runs this script, without the
MEX files and tests, and copied into the package.

    /usr/bin/python3 -m venv --system-site-packages VENV
    VENV/bin/pip install --no-build-isolation --no-deps ./python

CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: the processors),
VORAL_CMAKE_ARGS adds arguments to the configure step."""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(voral VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if not (ROOT / "engine").is_dir():
            raise RuntimeError("voral is built from the repository: %s holds no C++ sources" % ROOT)
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            "-DVORAL_MEX=OFF", "-DVORAL_BUILD_TESTS=OFF", "-DVORAL_BUILD_BENCHMARKS=OFF",
            "-DVORAL_PYTHON=ON", "-DVORAL_PYTHON_EXECUTABLE=" + sys.executable,
        ] + shlex.split(os.environ.get("VORAL_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(build), "--target", "_voral", "-j", jobs],
                       check=True)
        built = list((build / "python" / "voral").glob("_voral*.so")) + list(
            (build / "python" / "voral").glob("_voral*.pyd"))
        if len(built) != 1:
            raise RuntimeError("the build made no single voral._voral module: %s" % built)
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    packages=["voral"],
    ext_modules=[CMakeExtension("voral._voral")],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
