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
#              of those xsimd releases and run under QEMU; the NEON kernel
#              object checked for vector arithmetic   (build-aarch64/)
#   aarch64-system
#              the same against the installed xsimd
#                                                     (build-aarch64-system/)
#   mingw      every source of both MEX files compiled for 64-bit Windows
#              with -Wall -Wextra -Werror; each gateway exports mexFunction
#                                                         (build-mingw/)
# A build that fails or prints a warning, or a failing test, fails its step;
# any failed step fails the script (after every step has run). Build logs
# are kept in each build folder as cross_check.log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
start=$SECONDS
failed=()

bash "$root/scripts/setup.sh"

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

# run_tests STEP DIR: runs ctest in DIR; sets test_count.
run_tests() {
  local step=$1 dir=$2 log=$2/ctest.log
  test_count=0
  local status=0
  (cd "$dir" && ctest --output-on-failure --timeout 600 -j "$jobs") >"$log" 2>&1 || status=$?
  test_count=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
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

# aarch64: cross build, tests under QEMU, then the kernel object.
t0=$SECONDS
dir=$root/build-aarch64
xsimd_args=(-UVORAL_XSIMD_INCLUDE_DIR)
xsimd_text="the installed xsimd"
if [ -n "$newest_xsimd" ]; then
  xsimd_args=(-DVORAL_XSIMD_INCLUDE_DIR="$newest_xsimd")
  xsimd_text="xsimd $newest_xsimd_version"
fi
if configure_and_build aarch64 "$dir" -S "$root" "${xsimd_args[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" &&
  run_tests aarch64 "$dir"; then
  verdict aarch64 PASS "$xsimd_text: $test_count tests passed under QEMU ($((SECONDS - t0)) s)"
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

# MinGW-w64: compile only.
t0=$SECONDS
dir=$root/build-mingw
if configure_and_build mingw "$dir" -S "$root/tests/cross/mex_compile" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"; then
  expected=$(($(cat "$dir/VORAL_classifier.sources") + $(cat "$dir/liftfloor.sources")))
  objects=$(find "$dir/CMakeFiles" -name '*.obj' | wc -l)
  exports_ok=true
  for gateway in VORAL_classifier_gateway liftfloor_gateway; do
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

echo "cross_check: $((SECONDS - start)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "cross_check: FAILED: ${failed[*]}"
  exit 1
fi
echo "cross_check: all steps passed"
