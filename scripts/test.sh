#!/usr/bin/env bash
# The whole test suite: installs what is missing of both sets of packages
# (scripts/setup.sh --tests), then
#   1. builds the project with its tests and benchmarks (scripts/build.sh
#      --tests) and, with AddressSanitizer and UndefinedBehaviorSanitizer, a
#      second time, without the benchmarks (build-sanitize/; there the Python
#      package's tests of its compiled module run, with the sanitizer runtime
#      preloaded into Python, see python/tests/PythonTests.cmake);
#   2. runs the fuzz targets for FUZZ_SECONDS each (default 20);
#   3. runs every C++, Octave and Python test through CTest in the sanitizer
#      build (Octave and Python with the sanitizer runtime preloaded), then in
#      the normal one;
#   4. builds the project unoptimised (Debug, build-debug/, no benchmarks),
#      where every inline function the kernel files use is emitted, and runs
#      the tests of what it compiled there: the C++ tests, the Octave tests of
#      the MEX files, the Python package's tests and the check of what the
#      linker kept of the wide objects (isa_objects) on its MEX files. Not run
#      there: the checks of scripts, M-files and other compilers, which do not
#      depend on the build type (debug_skip below; pip's install of the
#      Python package builds optimised whatever the folder's type), the
#      exhaustive logarithm (all 2^32 inputs, over a minute on two cores
#      optimised, many times that without), the bound of
#      the logarithm's scalar reduction (plain arithmetic that gives the same
#      bits unoptimised) and the soak test (a minute of repeated calls, which
#      the optimised build already makes);
#   5. builds and runs the whole suite with g++-11, the C++ tests with clang,
#      against Debian 13's and unstable's xsimd and for aarch64 under QEMU,
#      and compiles the MEX sources for Windows with MinGW-w64
#      (scripts/cross_check.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
sanitize=${SANITIZE_BUILD_DIR:-$root/build-sanitize}
debug=${DEBUG_BUILD_DIR:-$root/build-debug}
jobs=$(nproc)

bash "$root/scripts/build.sh" --tests
BUILD_DIR="$sanitize" bash "$root/scripts/build.sh" --tests -DVORAL_SANITIZE=ON -DVORAL_BUILD_BENCHMARKS=OFF
bash "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-20}"

echo "== tests with the sanitizers"
(cd "$sanitize" && ctest --output-on-failure -j "$jobs")
echo "== tests"
(cd "$build" && ctest --output-on-failure -j "$jobs")
echo "== unoptimised build and its tests"
BUILD_DIR="$debug" bash "$root/scripts/build.sh" --tests -DCMAKE_BUILD_TYPE=Debug -DVORAL_BUILD_BENCHMARKS=OFF
debug_skip='build_script|matlab_link|mingw_runtime_link|octave_package|language_level|layout_headers|floorclamp_vectorised'
debug_skip+='|xsimd_version_check|opencv_core_script|setup_sets|target_list|threshold_exact_tail'
debug_skip+='|python_pip_install'
debug_skip+='|octave_test_(threshold|looks|help|examples|build_script_dry_run|soak)'
debug_skip+='|logf_exhaustive|LogFloatCore\.ReducedArgumentsStayWithinTheBound'
(cd "$debug" && ctest --output-on-failure -j "$jobs" -E "^($debug_skip)\$")
echo "== other compilers and cross builds"
bash "$root/scripts/cross_check.sh"
