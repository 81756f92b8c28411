#!/usr/bin/env bash
# Installs the Debian packages that are missing, of one of two sets:
#   bash scripts/setup.sh           the main set: what building both MEX files
#                                   and the Octave package, and running the
#                                   demonstration (scripts/demo.sh), need
#   bash scripts/setup.sh --tests   the main set and the test set: everything
#                                   the whole suite (scripts/test.sh) needs
#                                   besides, the other compilers, the cross
#                                   builds and their emulators included
# Packages already installed are skipped; the package lists are refreshed
# only when something is missing. A package named NAME:ARCH of a foreign
# architecture (the aarch64 cross build's libraries, test set only) first has
# ARCH added to dpkg's architectures; the main set adds none. When another
# apt-get or dpkg holds the package system's lock, each step waits for it.
set -euo pipefail

usage() {
  echo "usage: bash scripts/setup.sh [--tests]" >&2
  exit 2
}
with_tests=false
for arg in "$@"; do
  case "$arg" in
    --tests) with_tests=true ;;
    -h | --help) sed -n '2,14s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) usage ;;
  esac
done

# The compiler and make (build-essential), CMake, OpenCV's core and xsimd for
# the MEX files; Octave to run them, its mkoctfile and mex.h (liboctave-dev).
# Octave's imwrite, which the demonstration's pictures go through, is in the
# octave package itself (GraphicsMagick, which it depends on).
main_packages=(
  build-essential cmake
  libopencv-core-dev libxsimd-dev
  octave liboctave-dev
)
test_packages=(
  # the C++ tests, the benchmarks (which compare with OpenCV's imgproc)
  googletest libgtest-dev libbenchmark-dev libopencv-imgproc-dev
  # the fuzz targets and the clang build (libFuzzer and the sanitizer runtimes);
  # lld for clang-cl's Windows link (lld-link) in the OpenCV core script's check
  clang libclang-rt-14-dev lld
  # the threshold's exact tail (scripts/check_threshold_tail.sh)
  python3-mpmath
  # the Python package voral (python/), built for Debian's /usr/bin/python3:
  # pybind11 and python3-dev (its headers) for the binding, numpy for the
  # arrays, scipy for the ports of VORAL_threshold and VORAL_looks, pytest
  # for the tests; setuptools, pip and venv for the pip install's test (a
  # venv with the system's packages, offline); OpenCV's Python binding for
  # the box-filter benchmark (bench/python_classify.py)
  python3-pybind11 python3-dev python3-numpy python3-scipy python3-pytest
  python3-setuptools python3-pip python3-venv python3-opencv
  # voral.dask and its tests (dask; distributed for the local cluster); the
  # GeoTIFF command line (rasterio, tqdm for its progress bar); psutil for
  # the command line's memory benchmark
  python3-dask python3-distributed python3-rasterio python3-tqdm python3-psutil
  # Octave's parallel package: parcellfun, which the README's example of many
  # scenes side by side calls (tests/octave/test_examples.m runs it)
  octave-parallel
  # OpenCV's source for the self-contained core (apt-get source), and the
  # static zlib that Debian's source of it leaves to the system
  dpkg-dev zlib1g-dev
  # (the project's build calls no pkg-config; OpenCV's own configure step,
  # for the self-contained core, may, so the tests' machine keeps it)
  pkg-config
  # the other compilers and the cross builds (scripts/cross_check.sh)
  # (MinGW-w64 in the posix thread model of MATLAB's add-on and of MSYS2:
  # x86_64-w64-mingw32-g++-posix)
  g++-11 g++-aarch64-linux-gnu g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix qemu-user
  # the self-contained core for Windows (its zlib) and the Windows tests under Wine
  libz-mingw-w64-dev wine64
  libopencv-core-dev:arm64 libgtest-dev:arm64
  libglx-dev:arm64 libblas-dev:arm64 liblapack-dev:arm64
)
packages=("${main_packages[@]}")
if $with_tests; then packages+=("${test_packages[@]}"); fi

# A name without an architecture means the machine's own (or "all"); once a
# foreign architecture is added, dpkg-query lists every architecture's
# package of that name, one line each. Its answer is read whole before it is
# searched: grep -q stops at the first match, and a dpkg-query still writing
# then would fail of the broken pipe, which pipefail would take for "missing".
native=$(dpkg --print-architecture)
installed() {
  local name=${1%%:*} want=${1#*:} lines
  if [ "$want" = "$1" ]; then want=$native; fi
  lines=$(dpkg-query -W -f='${Architecture} ${Status}\n' "$name" 2>/dev/null) || true
  grep -Eq "^($want|all) install ok installed$" <<<"$lines"
}
missing=()
for p in "${packages[@]}"; do
  if ! installed "$p"; then missing+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# Runs its arguments; while they fail because another process holds the
# package system's lock, waits and runs them again (up to 30 minutes).
with_lock_wait() {
  local err status tries=0
  err=$(mktemp)
  while true; do
    status=0
    "${sudo_cmd[@]}" "$@" 2> >(tee "$err" >&2) || status=$?
    wait
    if [ "$status" -eq 0 ]; then rm -f "$err"; return 0; fi
    if ! grep -qi 'lock' "$err" || [ "$tries" -ge 180 ]; then rm -f "$err"; return "$status"; fi
    tries=$((tries + 1))
    echo "setup: the package system is locked by another process; waiting" >&2
    sleep 10
  done
}

for p in "${missing[@]}"; do
  case "$p" in
    *:*)
      arch=${p##*:}
      if [ "$arch" != "$native" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        echo "setup: adding the architecture $arch"
        with_lock_wait dpkg --add-architecture "$arch"
      fi
      ;;
  esac
done

echo "setup: installing ${missing[*]}"
with_lock_wait apt-get -o DPkg::Lock::Timeout=1800 update
with_lock_wait env DEBIAN_FRONTEND=noninteractive \
  apt-get -o DPkg::Lock::Timeout=1800 install -y --no-install-recommends "${missing[@]}"
