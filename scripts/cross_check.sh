#!/usr/bin/env bash
# The builds for other compilers and targets, each with a one-line verdict:
#   g++-11     the whole suite built with GCC 11 and run: the C++ tests, the
#              MEX files and the Octave tests             (build-gcc11/)
#   clang      C++ tests built with clang and run         (build-clang/)
#   xsimd-trixie, xsimd-sid
#              C++ tests, golden hashes included, built against Debian 13's
#              and Debian unstable's xsimd (13.x, 14.x), which
#              scripts/fetch_xsimd.sh fetches into its cache without
#              installing anything          (build-xsimd-trixie/, -sid/)
#   aarch64    C++ tests cross built for 64-bit ARM Linux against the newest
#              of those xsimd releases and the self-contained core built for
#              aarch64 (below), run under QEMU; the NEON kernel object
#              checked for vector arithmetic          (build-aarch64/)
#   aarch64-system
#              the same against the installed xsimd and the system's arm64
#              OpenCV                                 (build-aarch64-system/)
#   x86-sse2, x86-avx2
#              the normal build's C++ tests (build/tests), golden hashes
#              included, under qemu-x86_64 emulating a processor with SSE2
#              but no AVX (qemu64) and one with AVX2 and FMA but no AVX-512
#              (Haswell): every kernel family must pick that target
#              (tests/cpp/dispatch_choice_test.cpp), the programs of a wider
#              target must find it missing, and the emulator must fault on
#              what the model lacks; the heaviest sweeps left out
#                                                     (build-x86-models/)
#   mingw      every source of the MEX files compiled for 64-bit Windows
#              with -Wall -Wextra -Werror; each gateway exports mexFunction
#                                                         (build-mingw/)
#   mingw-runtime
#              a MEX DLL linked with the flags that build_voral_mex gives
#              MATLAB's and Octave's mex for MinGW-w64, in each host's order
#              and against import libraries named as each names them, by
#              the posix-thread compiler: it imports no runtime DLL of
#              MinGW-w64 and exports only mexFunction; then the MEX files
#              built so, as each host's mex builds them, against the
#              MinGW-w64 core (below), and those of MATLAB's link called by
#              the stand-in host under Wine (tests/cross/check_mingw_runtime.sh)
#   opencv-core          OpenCV's core built self-contained from Debian's
#                        opencv source package (scripts/get_opencv_source.sh,
#                        scripts/build_opencv_core.cmake); the archive
#                        references nothing of TBB, IPP, ITT, OpenMP, OpenGL
#                        or LAPACK                    (build-opencv/, cached:
#                        a second run downloads and builds nothing)
#   core-build-script    the MEX files built against it by build_voral_mex
#                        in Octave, from and into folders whose names hold
#                        spaces; they need only the C runtime (readelf -d),
#                        export only mexFunction and give the CMake build's
#                        results; and so when linked against it as MATLAB's
#                        mex links (tests/matlab_link_check.sh)
#   core-shared-zlib     the core built again against the system's shared
#                        zlib, as OpenCV's own build links it, so that its
#                        CMake config names libz.so by its path; the MEX
#                        files built against it by build_voral_mex (which
#                        links that library as -L and -l, the form mkoctfile
#                        takes) give the CMake build's results
#   core-cmake           the whole project built with VORAL_OPENCV_CORE_DIR;
#                        its MEX files need only the C runtime, and CTest
#                        runs there: C++ tests with the golden hashes, Octave
#                        tests (the exhaustive logarithm check, which does
#                        not involve OpenCV, left to the other builds)
#                                                     (build-opencv-cmake/)
#   core-mingw           the core built with MinGW-w64; the MEX DLLs linked
#                        against it, the MinGW runtime linked in, and against
#                        import libraries of the MEX API (cmake/mex_api/*.def):
#                        they import only libmx.dll, libmex.dll and Windows'
#                        own DLLs (objdump -p), export only mexFunction, and
#                        under Wine a stand-in host (tests/cross/wine_host)
#                        gets their errors and results  (build-mingw-core/)
#   wine                 the C++ tests, golden hashes included, built with
#                        MinGW-w64 against that core and GoogleTest from
#                        /usr/src/googletest, run under Wine (the exhaustive
#                        logarithm check left out)       (build-wine/)
# A build that fails or prints a warning, or a failing test, fails its step;
# any failed step fails the script (after every step has run). Build logs
# are kept in each build folder as cross_check.log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
start=$SECONDS
failed=()

bash "$root/scripts/setup.sh" --tests

# verdict STEP PASS|FAIL|SKIP TEXT
verdict() {
  printf 'cross_check: %-16s %s  %s\n' "$1" "$2" "$3"
  if [ "$2" = FAIL ]; then failed+=("$1"); fi
}

# Prints the last lines of a log that failed, indented.
show_log() {
  tail -n "${2:-25}" "$1" | sed 's/^/    | /'
}

# configure_and_build STEP DIR CMAKE-ARGS...: configures and builds into DIR,
# logging to DIR/cross_check.log; fails on an error or any compiler warning.
configure_and_build() {
  local step=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  local log=$dir/cross_check.log
  if ! cmake "$@" -B "$dir" -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1; then
    verdict "$step" FAIL "configure failed ($log)"
    show_log "$log"
    return 1
  fi
  # Make keeps going after a failed file, so that the log names every one.
  local keep_going=()
  if grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$dir/CMakeCache.txt"; then
    keep_going=(-- -k)
  fi
  local status=0
  cmake --build "$dir" -j "$jobs" "${keep_going[@]}" >>"$log" 2>&1 || status=$?
  local warnings
  warnings=$(grep -E '(warning|error): ' "$log" | sort -u || true)
  if [ "$status" -ne 0 ]; then
    verdict "$step" FAIL "build failed ($log)"
    printf '%s\n' "$warnings" | head -n 20 | sed 's/^/    | /'
    return 1
  fi
  if [ -n "$warnings" ]; then
    verdict "$step" FAIL "build printed $(printf '%s\n' "$warnings" | wc -l) distinct warnings ($log)"
    printf '%s\n' "$warnings" | head -n 20 | sed 's/^/    | /'
    return 1
  fi
}

# run_tests STEP DIR [CTEST-ARGS...]: runs ctest in DIR, with the further
# arguments after the usual ones; sets test_count.
run_tests() {
  local step=$1 dir=$2 log=$2/ctest.log
  shift 2
  test_count=0
  rerun_note=""
  local status=0
  (cd "$dir" && ctest --output-on-failure --timeout 600 -j "$jobs" "$@") >"$log" 2>&1 || status=$?
  test_count=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
  # Under Wine a test program now and then fails to start (no output,
  # 0.00 s) while the same program passes when started again: in that step,
  # when every failure is of that kind, the failed tests run once more and
  # the step passes only if each passes then; the verdict names them.
  if [ "$status" -ne 0 ] && [ "$step" = wine ] && [ -n "$test_count" ]; then
    local failed
    failed=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Failed)$/\1/p' "$log" | tr '\n' ' ' || true)
    local failures
    failures=$(grep -c '\*\*\*Failed' "$log" || true)
    [ "$failures" = "$(grep -c '\*\*\*Failed  *0\.00 sec' "$log" || true)" ] || failed=""
    if [ -n "$failed" ] &&
      (cd "$dir" && ctest --output-on-failure --timeout 600 --rerun-failed) >"$log.rerun" 2>&1; then
      status=0
      rerun_note="; failed to start once, passed when rerun: $failed(logs: $log, $log.rerun)"
    fi
  fi
  if [ "$status" -ne 0 ] || [ -z "$test_count" ] || [ "$test_count" -eq 0 ]; then
    verdict "$step" FAIL "tests failed or none ran ($log)"
    show_log "$log" 40
    return 1
  fi
}

# Native builds with another compiler: with GCC 11 (Ubuntu 22.04's, RHEL 9's)
# the whole suite, with clang the C++ tests.
for entry in "g++-11:g++-11:build-gcc11:ON" "clang:clang++:build-clang:OFF"; do
  IFS=: read -r step compiler dir mex <<<"$entry"
  t0=$SECONDS
  if configure_and_build "$step" "$root/$dir" -S "$root" -DCMAKE_CXX_COMPILER="$compiler" \
      -DVORAL_MEX="$mex" -DVORAL_BUILD_BENCHMARKS=OFF &&
    run_tests "$step" "$root/$dir"; then
    verdict "$step" PASS "$test_count tests passed ($((SECONDS - t0)) s)"
  fi
done

# Other xsimd releases: the C++ tests against each, in its own folder.
newest_xsimd=
newest_xsimd_version=
for suite in trixie sid; do
  step=xsimd-$suite
  t0=$SECONDS
  dir=$root/build-xsimd-$suite
  mkdir -p "$dir"
  if ! include=$(bash "$root/scripts/fetch_xsimd.sh" "$suite" 2>"$dir/fetch.log"); then
    verdict "$step" FAIL "libxsimd-dev of $suite not fetched ($dir/fetch.log)"
    show_log "$dir/fetch.log"
    continue
  fi
  version=$(cat "$include/../../version")
  if configure_and_build "$step" "$dir" -S "$root" -DVORAL_XSIMD_INCLUDE_DIR="$include" \
      -DVORAL_MEX=OFF -DVORAL_BUILD_BENCHMARKS=OFF &&
    run_tests "$step" "$dir"; then
    verdict "$step" PASS "xsimd $version: $test_count tests passed ($((SECONDS - t0)) s)"
  fi
  newest_xsimd=$include
  newest_xsimd_version=$version
done

# The self-contained OpenCV core, natively; then the MEX files against it.
t0=$SECONDS
cache=$root/build-opencv
core=$cache/core
mkdir -p "$cache"
core_ok=false
if ! source_dir=$(bash "$root/scripts/get_opencv_source.sh" "$cache/source" 2>"$cache/source.log"); then
  verdict opencv-core FAIL "OpenCV's source package not fetched ($cache/source.log)"
  show_log "$cache/source.log"
elif ! cmake -DPREFIX="$core" -DSOURCE="$source_dir" -DJOBS="$jobs" \
    -P "$root/scripts/build_opencv_core.cmake" >"$cache/core.log" 2>&1; then
  verdict opencv-core FAIL "core build failed ($cache/core.log)"
  show_log "$cache/core.log"
else
  archive=$core/lib/libopencv_core.a
  optional=$(nm -u -C "$archive" 2>/dev/null |
    grep -E 'tbb::|ippicv|ippi[A-Z]|__itt_|GOMP_|omp_get_|glX|dgemm_|sgesv_|LAPACKE_' | sort -u || true)
  if [ -n "$optional" ]; then
    verdict opencv-core FAIL "the core references optional libraries"
    printf '%s\n' "$optional" | head -n 10 | sed 's/^/    | /'
  else
    core_ok=true
    how="built in $((SECONDS - t0)) s"
    if grep -q 'is up to date' "$cache/core.log"; then how="cached"; fi
    verdict opencv-core PASS "$(basename "$source_dir"), $how, $(du -k "$archive" | cut -f1) KiB archive"
  fi
fi

if $core_ok; then
  # build_voral_mex in Octave, from a copy of the sources in a folder whose
  # name holds a space, into another one.
  t0=$SECONDS
  spaced=$(mktemp -d)/"voral src"
  mkdir -p "$spaced"
  cp -r "$root/bridge" "$root/classifier" "$root/engine" "$root/floorclamp" "$root/scripts" \
    "$root/cmake" "$spaced/"
  out="$(dirname "$spaced")/mex out"
  log=$cache/build_script.log
  if ! (cd "$(dirname "$spaced")" && octave --no-gui --no-window-system --norc --quiet --eval \
      "addpath('$spaced/scripts'); build_voral_mex('$out', 'OpenCVCore', '$core');") >"$log" 2>&1; then
    verdict core-build-script FAIL "build_voral_mex failed ($log)"
    show_log "$log"
  elif ! { bash "$root/tests/check_needed.sh" "$out/VORAL_classifier.mex" "$out/VORAL_statistic.mex" \
             "$out/liftfloor.mex" &&
           bash "$root/tests/check_exports.sh" "$out/VORAL_classifier.mex" &&
           bash "$root/tests/check_exports.sh" "$out/VORAL_statistic.mex" &&
           bash "$root/tests/check_exports.sh" "$out/liftfloor.mex"; } >>"$log" 2>&1; then
    verdict core-build-script FAIL "more than the C runtime needed, or more than mexFunction exported ($log)"
    show_log "$log" 8
  elif [ ! -f "$root/build/mex/liftfloor.mex" ]; then
    verdict core-build-script FAIL "no CMake build in $root/build to compare with (scripts/build.sh makes it)"
  elif ! bash "$root/tests/compare_with_cmake_build.sh" "$root/build/mex" "$out" octave >>"$log" 2>&1; then
    verdict core-build-script FAIL "results differ from the CMake build's ($log)"
    show_log "$log"
  elif ! bash "$root/tests/matlab_link_check.sh" "$root" "$root/build/mex" octave "$core" >>"$log" 2>&1; then
    verdict core-build-script FAIL "linked as by MATLAB's mex against the core ($log)"
    show_log "$log"
  else
    verdict core-build-script PASS "the MEX files need only $(readelf -d "$out/liftfloor.mex" |
      sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')and agree with the CMake build, also as MATLAB links them ($((SECONDS - t0)) s)"
  fi
  rm -rf "$(dirname "$spaced")"

  # A core that links the system's shared zlib: its CMake config names the
  # library by its path, which mkoctfile refuses as an argument.
  t0=$SECONDS
  zcore=$cache/core-shared-zlib
  zout=$(mktemp -d)
  log=$cache/core-shared-zlib.log
  if ! cmake -DPREFIX="$zcore" -DSOURCE="$source_dir" -DJOBS="$jobs" -DZLIB=shared \
      -P "$root/scripts/build_opencv_core.cmake" >"$log" 2>&1; then
    verdict core-shared-zlib FAIL "core build failed ($log)"
    show_log "$log"
  elif ! zlib=$(grep -ho '[^;"]*/libz\.so[^;"]*' "$zcore"/lib/cmake/opencv4/OpenCVModules*.cmake |
      head -n 1) || [ -z "$zlib" ]; then
    verdict core-shared-zlib FAIL "the core's CMake config names no shared zlib by its path"
  elif ! (cd "$zout" && octave --no-gui --no-window-system --norc --quiet --eval \
      "addpath('$root/scripts'); build_voral_mex('$zout/mex', 'OpenCVCore', '$zcore');") >>"$log" 2>&1; then
    verdict core-shared-zlib FAIL "build_voral_mex failed with the config naming $zlib ($log)"
    show_log "$log"
  elif ! bash "$root/tests/compare_with_cmake_build.sh" "$root/build/mex" "$zout/mex" octave >>"$log" 2>&1; then
    verdict core-shared-zlib FAIL "results differ from the CMake build's ($log)"
    show_log "$log"
  else
    verdict core-shared-zlib PASS "the config names $zlib; the MEX files built and agree with the CMake build ($((SECONDS - t0)) s)"
  fi
  rm -rf "$zout"

  # The CMake build with the core, its whole test suite but the exhaustive
  # logarithm check.
  t0=$SECONDS
  dir=$root/build-opencv-cmake
  if configure_and_build core-cmake "$dir" -S "$root" -DVORAL_MEX=ON -DVORAL_BUILD_BENCHMARKS=OFF \
      -DVORAL_OPENCV_CORE_DIR="$core"; then
    if ! bash "$root/tests/check_needed.sh" "$dir/mex/VORAL_classifier.mex" \
        "$dir/mex/VORAL_statistic.mex" "$dir/mex/liftfloor.mex" >"$dir/needed.log" 2>&1; then
      verdict core-cmake FAIL "the MEX files need more than the C runtime"
      show_log "$dir/needed.log" 6
    elif run_tests core-cmake "$dir" --timeout 900 -E '^logf_exhaustive$'; then
      verdict core-cmake PASS "MEX files need only the C runtime; $test_count tests passed ($((SECONDS - t0)) s)"
    fi
  fi
fi

# Windows: the core with MinGW-w64, the MEX DLLs against it, and under Wine
# the stand-in host and the C++ tests.
mingw_toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
wine=$(command -v wine64 || true)
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
t0=$SECONDS
mingw_core=$cache/core-mingw
mingw_core_ok=false
if ! $core_ok; then
  verdict core-mingw FAIL "no OpenCV source (see opencv-core)"
elif ! cmake -DPREFIX="$mingw_core" -DSOURCE="$source_dir" -DJOBS="$jobs" -DTOOLCHAIN="$mingw_toolchain" \
    -P "$root/scripts/build_opencv_core.cmake" >"$cache/core-mingw.log" 2>&1; then
  verdict core-mingw FAIL "MinGW-w64 core build failed ($cache/core-mingw.log)"
  show_log "$cache/core-mingw.log"
elif [ -z "$wine" ]; then
  verdict core-mingw FAIL "wine64 not found (scripts/setup.sh installs it)"
else
  mingw_core_ok=true
  how="built in $((SECONDS - t0)) s"
  if grep -q 'is up to date' "$cache/core-mingw.log"; then how="cached"; fi
  dir=$root/build-mingw-core
  # A Wine prefix of the build's own, made on first use.
  export WINEPREFIX=$root/build-wine/prefix WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  # One Wine server for all the Wine processes of these steps, stopped after
  # the last of them (or 15 minutes after its last client, should this
  # script end before): the build runs its test programs under Wine in
  # parallel to list their tests, and a run of it failed once with servers
  # starting and stopping beside each other.
  wineserver=/usr/lib/wine/wineserver
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
  if [ -n "$wineserver" ]; then "$wineserver" -p900 || true; fi
  if configure_and_build core-mingw "$dir" -S "$root/tests/cross/mex_compile" \
      -DCMAKE_TOOLCHAIN_FILE="$mingw_toolchain" -DVORAL_OPENCV_CORE_DIR="$mingw_core" \
      -DVORAL_OPENCV_INCLUDE_DIRS="$mingw_core/include"; then
    if ! bash "$root/tests/cross/check_dll_imports.sh" "$dir/VORAL_classifier.mexw64" \
        "$dir/VORAL_statistic.mexw64" "$dir/liftfloor.mexw64" >"$dir/imports.log" 2>&1; then
      verdict core-mingw FAIL "the MEX DLLs import or export more than they may"
      show_log "$dir/imports.log" 10
    elif ! (cd "$dir" && "$wine" ./voral_mex_host.exe "Z:$dir") \
        >"$dir/host.log" 2>&1; then
      verdict core-mingw FAIL "the stand-in host under Wine ($dir/host.log)"
      show_log "$dir/host.log" 15
    else
      imports=$(sed -n 's/.*VORAL_classifier.mexw64 imports: //p' "$dir/imports.log")
      verdict core-mingw PASS "core $how; MEX DLLs import only $imports; errors and results reach the host under Wine ($((SECONDS - t0)) s)"
    fi
  fi
fi

if $mingw_core_ok; then
  t0=$SECONDS
  gtest=$cache/gtest-mingw
  if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
    rm -rf "$gtest"
    { cmake -S /usr/src/googletest -B "$gtest/build" -DCMAKE_TOOLCHAIN_FILE="$mingw_toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest/install" &&
      cmake --build "$gtest/build" -j "$jobs" && cmake --install "$gtest/build"; } >"$cache/gtest-mingw.log" 2>&1 ||
      rm -rf "$gtest/install"
  fi
  # xsimd's headers alone: /usr/include itself would shadow the target's.
  staged=$root/build-wine/xsimd-include
  mkdir -p "$staged"
  ln -sfn /usr/include/xsimd "$staged/xsimd"
  dir=$root/build-wine
  if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
    verdict wine FAIL "GoogleTest not built for MinGW-w64 ($cache/gtest-mingw.log)"
    show_log "$cache/gtest-mingw.log"
  elif configure_and_build wine "$dir" -S "$root" -DCMAKE_TOOLCHAIN_FILE="$mingw_toolchain" \
      -DVORAL_OPENCV_CORE_DIR="$mingw_core" -DGTest_DIR="$gtest/install/lib/cmake/GTest" \
      -DVORAL_XSIMD_INCLUDE_DIR="$staged" -DCMAKE_EXE_LINKER_FLAGS=-static \
      "-DCMAKE_CROSSCOMPILING_EMULATOR=env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;$wine" &&
    run_tests wine "$dir" -E '^logf_exhaustive$'; then
    verdict wine PASS "$test_count tests passed under Wine ($((SECONDS - t0)) s)$rerun_note"
  fi
fi

# aarch64: the self-contained core cross built from the same OpenCV source,
# the C++ tests against it and the newest xsimd, run under QEMU; then the
# kernel object.
t0=$SECONDS
dir=$root/build-aarch64
aarch64_toolchain=$root/cmake/toolchains/aarch64-linux-gnu.cmake
xsimd_args=(-UVORAL_XSIMD_INCLUDE_DIR)
xsimd_text="the installed xsimd"
if [ -n "$newest_xsimd" ]; then
  xsimd_args=(-DVORAL_XSIMD_INCLUDE_DIR="$newest_xsimd")
  xsimd_text="xsimd $newest_xsimd_version"
fi
aarch64_core=$cache/core-aarch64
if ! $core_ok; then
  verdict aarch64 FAIL "no OpenCV source (see opencv-core)"
elif ! cmake -DPREFIX="$aarch64_core" -DSOURCE="$source_dir" -DJOBS="$jobs" \
    -DTOOLCHAIN="$aarch64_toolchain" -P "$root/scripts/build_opencv_core.cmake" \
    >"$cache/core-aarch64.log" 2>&1; then
  verdict aarch64 FAIL "aarch64 core build failed ($cache/core-aarch64.log)"
  show_log "$cache/core-aarch64.log"
elif configure_and_build aarch64 "$dir" -S "$root" "${xsimd_args[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$aarch64_toolchain" -DVORAL_OPENCV_CORE_DIR="$aarch64_core" &&
  run_tests aarch64 "$dir"; then
  verdict aarch64 PASS "$xsimd_text, the self-contained core: $test_count tests passed under QEMU ($((SECONDS - t0)) s)"
fi

# The same against the installed xsimd: releases before 14.1 have no NEON
# lane mask of their own, so the kernels take the lane bits from the
# register there, which only this build runs.
t0=$SECONDS
system_dir=$root/build-aarch64-system
if configure_and_build aarch64-system "$system_dir" -S "$root" -UVORAL_XSIMD_INCLUDE_DIR \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" &&
  run_tests aarch64-system "$system_dir"; then
  version=$(sed -n 's/^VORAL_XSIMD_VERSION_FOUND:INTERNAL=//p' "$system_dir/CMakeCache.txt")
  verdict aarch64-system PASS "xsimd $version: $test_count tests passed under QEMU ($((SECONDS - t0)) s)"
fi

# The object check tells vector from scalar code: first on a fixture built
# both ways, then on the NEON kernel object.
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
check=$root/tests/cross/check_vector_object.sh
fixture_ok=true
for variant in VECTOR SCALAR; do
  aarch64-linux-gnu-g++ -std=c++17 -O2 -fno-tree-vectorize -ffp-contract=off -Wall -Wextra \
    -Werror -D"$variant" -c "$root/tests/cross/vector_fixture.cpp" -o "$fixture/$variant.o" ||
    fixture_ok=false
done
if $fixture_ok; then
  if ! bash "$check" "$fixture/VECTOR.o" >"$fixture/vector.log" 2>&1; then
    fixture_ok=false
    show_log "$fixture/vector.log"
  fi
  if bash "$check" "$fixture/SCALAR.o" >"$fixture/scalar.log" 2>&1; then
    fixture_ok=false
    show_log "$fixture/scalar.log"
  fi
fi
if ! $fixture_ok; then
  verdict aarch64-object FAIL "the object check does not tell vector from scalar code"
else
  kernel_object=$(find "$dir" -name 'block_kernels_neon64.cpp.o' -print -quit 2>/dev/null || true)
  if [ -z "$kernel_object" ]; then
    verdict aarch64-object SKIP "kernel object not present yet (classifier/block_kernels_neon64.cpp)"
  elif bash "$check" "$kernel_object" >"$dir/object_check.log" 2>&1; then
    verdict aarch64-object PASS "NEON .4s float arithmetic in the block sums and decisions"
    sed 's/^/    | /' "$dir/object_check.log"
  else
    verdict aarch64-object FAIL "no NEON vector arithmetic where expected ($kernel_object)"
    show_log "$dir/object_check.log"
  fi
fi

# x86-64 processors narrower than this one, emulated: the normal build's
# C++ test programs under qemu-x86_64 with a model that has SSE2 but no AVX
# (qemu64) and one with AVX2 and FMA but no AVX-512 (Haswell, less the
# features that TCG lacks and would warn of), so that the dispatch picks the
# SSE2 and the AVX2 variants and the tests check them there.
# dispatch_choice_tests fails unless every kernel family picks the model's
# target; a program of a wider target (floorclamp_<target>_tests) must report
# it missing (exit 77), every other one must pass. First the emulator is
# shown to fault on the instructions each model lacks, so that a wider
# variant run by mistake would end its program. Left out, to keep the step
# to a few minutes on two cores: the exhaustive logarithm check (not a
# *_tests program), LogFloatCore.ReducedArgumentsStayWithinTheBound (scalar
# long double arithmetic, the same on every model) and the two sweeps over
# every N from 2 to 64 (DifferentialSweep.BlockSumsOfEveryVariantFor-
# EveryNAndRunLength, .WholeClassificationOnHostileImages), whose variants
# the native run holds to the plain path bit for bit; the emulated runs keep
# the golden hashes, the sweeps over the runs of a row and the fast path's.
t0=$SECONDS
x86_build=${BUILD_DIR:-$root/build}/tests
x86_dir=$root/build-x86-models
x86_skip=LogFloatCore.ReducedArgumentsStayWithinTheBound
x86_skip=$x86_skip:DifferentialSweep.BlockSumsOfEveryVariantForEveryNAndRunLength
x86_skip=$x86_skip:DifferentialSweep.WholeClassificationOnHostileImages
x86_models=("sse2:qemu64" "avx2:Haswell-noTSX,-pcid,-x2apic,-tsc-deadline,-invpcid")
# The x86-64 targets, widest first.
x86_targets=$(sed -n 's/^ *X(ctx, \([a-z0-9_]*\), x86_64,.*/\1/p' "$root/engine/simd_targets.h")
rm -rf "$x86_dir"
mkdir -p "$x86_dir"
mapfile -t x86_programs < <(find "$x86_build" -maxdepth 1 -type f -executable -name '*_tests' \
  2>/dev/null | sort)
x86_ok=true
if ! command -v qemu-x86_64 >/dev/null; then
  x86_ok=false
  for entry in "${x86_models[@]}"; do
    verdict "x86-${entry%%:*}" FAIL "qemu-x86_64 not found (scripts/setup.sh installs qemu-user)"
  done
elif [ ! -x "$x86_build/dispatch_choice_tests" ] || [ ! -x "$x86_build/classifier_tests" ]; then
  x86_ok=false
  for entry in "${x86_models[@]}"; do
    verdict "x86-${entry%%:*}" FAIL "no test programs in $x86_build (scripts/test.sh builds them first)"
  done
fi
# x86_fault CPU INSTRUCTION: 0 if the instruction runs on the model, 1 if
# it faults, 2 otherwise.
x86_fault() {
  local exe=$x86_dir/insn_$3
  if [ ! -x "$exe" ]; then
    printf 'int main() { __asm__ volatile("%s"); return 0; }\n' "$2" >"$exe.c"
    g++ -x c++ -O2 "$exe.c" -o "$exe" >>"$x86_dir/fixture.log" 2>&1 || return 2
  fi
  local status=0
  # (In braces, so that the shell's report of a signal goes to the log.)
  { qemu-x86_64 -cpu "$1" "$exe"; } >>"$x86_dir/fixture.log" 2>&1 || status=$?
  case $status in
    0) return 0 ;;
    132) return 1 ;;  # SIGILL
    *) return 2 ;;
  esac
}
if $x86_ok; then
  for entry in "${x86_models[@]}"; do
    target=${entry%%:*}
    cpu=${entry#*:}
    # What each model must run, and what it must fault on.
    case $target in
      sse2) runs="paddd:paddd %xmm0, %xmm0"
            faults="avx2:vpaddd %ymm0, %ymm0, %ymm0|fma:vfmadd231ps %xmm0, %xmm0, %xmm0" ;;
      avx2) runs="avx2:vpaddd %ymm0, %ymm0, %ymm0|fma:vfmadd231ps %xmm0, %xmm0, %xmm0"
            faults="avx512:vpaddd %zmm0, %zmm0, %zmm0" ;;
    esac
    problems=
    IFS='|' read -ra list <<<"$runs"
    for item in "${list[@]}"; do
      x86_fault "$cpu" "${item#*:}" "${item%%:*}" || problems="$problems ${item%%:*} does not run;"
    done
    IFS='|' read -ra list <<<"$faults"
    for item in "${list[@]}"; do
      status=0
      x86_fault "$cpu" "${item#*:}" "${item%%:*}" || status=$?
      if [ "$status" -ne 1 ]; then problems="$problems ${item%%:*} does not fault;"; fi
    done
    if [ -n "$problems" ]; then
      x86_ok=false
      verdict "x86-$target" FAIL "the emulated $cpu:$problems ($x86_dir/fixture.log)"
    fi
  done
fi
if $x86_ok; then
  # Both models at once, $jobs programs at a time; classifier_tests, the
  # longest, in six shards (its heaviest tests in different ones), started
  # first.
  x86_run() {  # LOG CPU TARGET PROGRAM SHARD SHARDS
    local status=0
    { VORAL_EXPECT_VARIANT=$3 GTEST_TOTAL_SHARDS=$6 GTEST_SHARD_INDEX=$5 \
        qemu-x86_64 -cpu "$2" "$4" --gtest_filter="-$x86_skip"; } >"$1" 2>&1 || status=$?
    echo "$status" >"$1.rc"
  }
  x86_tasks=()
  for entry in "${x86_models[@]}"; do
    for shard in 0 1 2 3 4 5; do x86_tasks+=("$entry|$x86_build/classifier_tests|$shard|6"); done
  done
  for entry in "${x86_models[@]}"; do
    for program in "${x86_programs[@]}"; do
      if [ "$(basename "$program")" != classifier_tests ]; then x86_tasks+=("$entry|$program|0|1"); fi
    done
  done
  for task in "${x86_tasks[@]}"; do
    IFS='|' read -r entry program shard shards <<<"$task"
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    x86_run "$x86_dir/${entry%%:*}.$(basename "$program").$shard.log" "${entry#*:}" \
      "${entry%%:*}" "$program" "$shard" "$shards" &
  done
  wait
  for entry in "${x86_models[@]}"; do
    target=${entry%%:*}
    cpu=${entry#*:}
    wider=$(printf '%s\n' "$x86_targets" | sed "/^$target\$/,\$d")
    passed=0
    skipped_tests=0
    ran=0
    gated=()
    problems=()
    for program in "${x86_programs[@]}"; do
      name=$(basename "$program")
      must_skip=false
      for w in $wider; do
        if [ "$name" = "floorclamp_${w}_tests" ]; then must_skip=true; fi
      done
      statuses=$(sort -u "$x86_dir/$target.$name".*.log.rc | paste -sd, -)
      if $must_skip; then
        if [ "$statuses" = 77 ]; then
          gated+=("$name")
        else
          problems+=("$name: exit $statuses (a missing target must give 77)")
        fi
        continue
      fi
      if [ "$statuses" != 0 ]; then
        problems+=("$name: exit $statuses")
        continue
      fi
      ran=$((ran + 1))
      for log in "$x86_dir/$target.$name".*.log; do
        n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log")
        s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$log")
        passed=$((passed + ${n:-0}))
        skipped_tests=$((skipped_tests + ${s:-0}))
      done
    done
    golden=$(cat "$x86_dir/$target.classifier_tests".*.log | grep -cE '^\[       OK \] (GoldenResults\.|BlockStatistic\.GoldenHash)' || true)
    picks=$(cat "$x86_dir/$target.dispatch_choice_tests".*.log | grep '^dispatch: ' || true)
    if [ ${#problems[@]} -gt 0 ]; then
      verdict "x86-$target" FAIL "under qemu-x86_64 -cpu $cpu: $(printf '%s; ' "${problems[@]}")see $x86_dir/$target.*.log"
      for p in "${problems[@]}"; do
        log=$(ls "$x86_dir/$target.${p%%:*}".*.log | head -n 1)
        grep -E '^dispatch: |Failure|FAILED|skipped|Illegal' "$log" | head -n 12 | sed 's/^/    | /' || true
      done
    elif [ "$golden" -eq 0 ] || [ -z "$picks" ]; then
      verdict "x86-$target" FAIL "no golden hash test or no dispatch choice ran ($x86_dir)"
    else
      extra=
      if [ "$skipped_tests" -gt 0 ]; then extra=", $skipped_tests skipped"; fi
      missing=
      if [ ${#gated[@]} -gt 0 ]; then missing="; ${gated[*]} report the target missing"; fi
      verdict "x86-$target" PASS "qemu-x86_64 -cpu ${cpu%%,*}: every kernel family picks $target; $passed tests of $ran programs passed$extra, $golden golden hash tests among them$missing ($((SECONDS - t0)) s, both models)"
      printf '%s\n' "$picks" | sed 's/^/    | /'
    fi
  done
fi

# MinGW-w64: compile only.
t0=$SECONDS
dir=$root/build-mingw
if configure_and_build mingw "$dir" -S "$root/tests/cross/mex_compile" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"; then
  expected=$(($(cat "$dir/VORAL_classifier.sources") + $(cat "$dir/VORAL_statistic.sources") +
    $(cat "$dir/liftfloor.sources")))
  objects=$(find "$dir/CMakeFiles" -name '*.obj' | wc -l)
  exports_ok=true
  for gateway in VORAL_classifier_gateway VORAL_statistic_gateway liftfloor_gateway; do
    obj=$(find "$dir/CMakeFiles" -name "$gateway.cpp.obj" -print -quit)
    # The linker directives of the object name the DLL's exports.
    rm -f "$fixture/drectve"
    if [ -z "$obj" ] ||
      ! x86_64-w64-mingw32-objcopy -O binary --only-section=.drectve "$obj" "$fixture/drectve" ||
      ! tr '\0' '\n' <"$fixture/drectve" | grep -qE -- '-export:"?mexFunction"?( |,|$)' ||
      ! x86_64-w64-mingw32-nm "$obj" | grep -qE ' T mexFunction$'; then
      exports_ok=false
      echo "    | $gateway: no exported, unmangled mexFunction"
    fi
  done
  if [ "$objects" -ne "$expected" ]; then
    verdict mingw FAIL "$objects objects for $expected sources"
  elif ! $exports_ok; then
    verdict mingw FAIL "a gateway does not export mexFunction"
  else
    verdict mingw PASS "$objects sources compiled warning-free, gateways export mexFunction ($((SECONDS - t0)) s)"
  fi
fi

# MinGW-w64: build_voral_mex's link flags, as each host's mex links; with
# the MinGW-w64 core, the MEX files, and the stand-in host under Wine.
t0=$SECONDS
log=$root/build-mingw/runtime_link.log
mkdir -p "$root/build-mingw"
core_args=()
host_exe=
if $mingw_core_ok; then
  core_args=("$mingw_core")
  if [ -f "$root/build-mingw-core/voral_mex_host.exe" ]; then host_exe=$root/build-mingw-core/voral_mex_host.exe; fi
fi
if VORAL_MEX_HOST=$host_exe WINE=$wine bash "$root/tests/cross/check_mingw_runtime.sh" "$root" octave \
    "${core_args[@]}" >"$log" 2>&1; then
  what="the gateway alone (no MinGW-w64 core)"
  if $mingw_core_ok; then what="the MEX files against the core"; fi
  if [ -n "$host_exe" ]; then what="$what, called under Wine by the stand-in host"; fi
  verdict mingw-runtime PASS "$(sed -n 's/^gateway_matlab.mexw64 imports: /MATLAB: /p' "$log"); $(sed -n \
    's/^gateway_octave.mexw64 imports: /Octave: /p' "$log"); only mexFunction exported; $what ($((SECONDS - t0)) s)"
else
  verdict mingw-runtime FAIL "build_voral_mex's MinGW-w64 link flags ($log)"
  show_log "$log" 15
fi

if [ -n "${wineserver:-}" ]; then "$wineserver" -k 2>/dev/null || true; fi

echo "cross_check: $((SECONDS - start)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "cross_check: FAILED: ${failed[*]}"
  exit 1
fi
echo "cross_check: all steps passed"
