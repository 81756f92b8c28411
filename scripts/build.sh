#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR), after
# installing what is missing:
#   bash scripts/build.sh [CMAKE-ARGS...]
#       the main set of packages (scripts/setup.sh); the MEX files with
#       their help files and the M-file functions in build/mex, and the Octave
#       package archive: no tests, no benchmarks
#   bash scripts/build.sh --tests [CMAKE-ARGS...]
#       both sets (scripts/setup.sh --tests); all of the above and every test
#       and benchmark, as scripts/test.sh builds it
# The MEX files are always part of it (VORAL_MEX=ON: a missing Octave is an
# error, not a skip). VORAL_BUILD_TESTS and VORAL_BUILD_BENCHMARKS are passed
# explicitly, OFF or ON, so that a folder configured the other way before (by
# test.sh or by this script) is switched over rather than kept as its cache
# says; a build of the tests in a folder without them needs GoogleTest and
# Google Benchmark at configure time, which the main set does not install.
# Switching builds only what is added: the libraries and MEX files keep their
# flags. Extra arguments go to the CMake configure step, after these, so that
# they win (test.sh's sanitizer build turns the benchmarks off so).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
setup_args=()
suite=OFF
if [ "${1:-}" = --tests ]; then
  shift
  setup_args=(--tests)
  suite=ON
fi
bash "$root/scripts/setup.sh" "${setup_args[@]}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORAL_MEX=ON \
  -DVORAL_BUILD_TESTS="$suite" -DVORAL_BUILD_BENCHMARKS="$suite" "$@"
# With the tests turned off, CMake writes no list of tests, and leaves the
# one of a configuration with them in place: ctest would run the earlier
# build's test programs, no longer rebuilt. It goes (a configuration with the
# tests writes it again).
if grep -qx 'VORAL_BUILD_TESTS:BOOL=OFF' "$build/CMakeCache.txt" 2>/dev/null; then
  rm -f "$build/CTestTestfile.cmake"
fi
cmake --build "$build" -j "$(nproc)"
