#!/usr/bin/env bash
# Which Debian packages scripts/setup.sh installs, and which of its two sets
# the scripts that call it ask for, in a sandbox: stand-ins for dpkg-query,
# dpkg, apt-get, sudo and id (and for cmake and octave, where build.sh,
# demo.sh and test.sh are run) come first on PATH, record their calls and
# install nothing. dpkg-query reports what each case says is installed.
#   setup_sets_check.sh ROOT
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir -p "$bin"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The main set: building the MEX files and the Octave package, and the
# demonstration. The test set: all the rest of what the suite needs.
main_set=(build-essential cmake libopencv-core-dev libxsimd-dev octave liboctave-dev)
test_set=(googletest libgtest-dev libbenchmark-dev libopencv-imgproc-dev clang libclang-rt-14-dev lld
          python3-mpmath python3-pybind11 python3-dev python3-numpy python3-scipy python3-pytest
          python3-setuptools python3-pip python3-venv python3-opencv python3-dask python3-distributed python3-rasterio python3-tqdm
          python3-psutil octave-parallel dpkg-dev zlib1g-dev pkg-config g++-11 g++-aarch64-linux-gnu
          g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix qemu-user libz-mingw-w64-dev wine64
          libopencv-core-dev:arm64 libgtest-dev:arm64 libglx-dev:arm64 libblas-dev:arm64
          liblapack-dev:arm64)

# --- the stand-ins; each appends "NAME ARGS..." to $CALLS ---
# dpkg-query -W -f=FORMAT NAME: one "ARCH install ok installed" line for each
# line "NAME ARCH" of $INSTALLED ("*" for NAME: every package).
cat >"$bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$CALLS"
name=${!#}
found=1
while read -r n a; do
  if [ "$n" = "$name" ] || [ "$n" = "*" ]; then echo "$a install ok installed"; found=0; fi
done <"$INSTALLED"
[ "$found" -eq 0 ] || echo "dpkg-query: no packages found matching $name" >&2
exit "$found"
EOF
cat >"$bin/dpkg" <<'EOF'
#!/usr/bin/env bash
echo "dpkg $*" >>"$CALLS"
case "$1" in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) cat "$FOREIGN" ;;
  --add-architecture) echo "$2" >>"$FOREIGN" ;;
esac
EOF
cat >"$bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$CALLS"
EOF
cat >"$bin/sudo" <<'EOF'
#!/usr/bin/env bash
echo "sudo $*" >>"$CALLS"
exec "$@"
EOF
cat >"$bin/id" <<'EOF'
#!/usr/bin/env bash
if [ "${1:-}" = -u ]; then echo "$STUB_UID"; else echo "uid=$STUB_UID"; fi
EOF
# cmake fails for the fuzz build, which ends a run of test.sh there.
cat >"$bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$CALLS"
case " $* " in *" -DVORAL_FUZZ=ON "*) exit 1 ;; esac
EOF
cat >"$bin/octave" <<'EOF'
#!/usr/bin/env bash
echo "octave $*" >>"$CALLS"
EOF
chmod +x "$bin"/*

export CALLS=$work/calls INSTALLED=$work/installed FOREIGN=$work/foreign
# run [VAR=VALUE...] COMMAND...: runs COMMAND in the sandbox with nothing
# installed, no foreign architecture and a user who is not root, unless the
# files and variables say otherwise; keeps its output in $work/out and its
# status in $status.
run() {
  : >"$CALLS"
  status=0
  env -u OCTAVE STUB_UID="${STUB_UID:-1000}" PATH="$bin:$PATH" "$@" >"$work/out" 2>&1 || status=$?
}
nothing_installed() { : >"$INSTALLED"; : >"$FOREIGN"; }

# The packages of each apt-get install call, one call a line, in call order:
# the words after the command, without the options (and -o's value).
install_lines() {
  grep '^apt-get ' "$CALLS" | while read -r -a words; do
    local cmd= pkgs=() i
    for ((i = 1; i < ${#words[@]}; i++)); do
      case "${words[i]}" in
        -o) i=$((i + 1)) ;;
        -*) ;;
        *) if [ -z "$cmd" ]; then cmd=${words[i]}; else pkgs+=("${words[i]}"); fi ;;
      esac
    done
    if [ "$cmd" = install ]; then echo "${pkgs[*]}"; fi
  done
}
sorted() { printf '%s\n' "$@" | sort | tr '\n' ' '; }
# expect_install CASE LINE-NUMBER PACKAGES...: that install call (1: the
# first) asks for exactly these packages, in any order.
expect_install() {
  local case=$1 n=$2 line
  shift 2
  line=$(install_lines | sed -n "${n}p")
  if [ -z "$line" ]; then
    fail "$case: no apt-get install call (number $n)"
  elif [ "$(sorted $line)" != "$(sorted "$@")" ]; then
    fail "$case: apt-get install $line"
    echo "    expected: $*"
    echo "    missing:  $(comm -13 <(printf '%s\n' $line | sort) <(printf '%s\n' "$@" | sort) | tr '\n' ' ')"
    echo "    extra:    $(comm -23 <(printf '%s\n' $line | sort) <(printf '%s\n' "$@" | sort) | tr '\n' ' ')"
  fi
}
expect_no_install() {
  if grep -q '^apt-get ' "$CALLS"; then fail "$1: apt-get called: $(grep '^apt-get ' "$CALLS" | tr '\n' ';')"; fi
  if grep -q '^dpkg --add-architecture' "$CALLS"; then fail "$1: an architecture added"; fi
}
added_architectures() { sed -n 's/^dpkg --add-architecture //p' "$CALLS" | tr '\n' ' '; }
# The value that the last -DNAME=VALUE (or -DNAME:TYPE=VALUE) of a cmake call
# gives NAME: the one CMake keeps.
last_define() {
  local name=$1 value= word
  for word in $2; do
    case "$word" in -D"$name"=* | -D"$name":*=*) value=${word#*=} ;; esac
  done
  echo "$value"
}
# expect_configure CASE BUILD-DIR NAME=VALUE...: the configure call for
# BUILD-DIR sets each NAME to VALUE.
expect_configure() {
  local case=$1 dir=$2 line pair
  shift 2
  line=$(grep -E "^cmake .*-B $dir( |$)" "$CALLS" | head -n 1 || true)
  if [ -z "$line" ]; then fail "$case: no configure call for $dir"; return; fi
  for pair in "$@"; do
    if [ "$(last_define "${pair%%=*}" "$line")" != "${pair#*=}" ]; then
      fail "$case: configure does not set $pair: $line"
    fi
  done
}

setup=$root/scripts/setup.sh

# Nothing installed: the main set alone, with no architecture added, through
# sudo for a user and without it for root; with --tests both sets, arm64
# added before anything is installed.
nothing_installed
run bash "$setup"
expect_install "main set" 1 "${main_set[@]}"
echo "main set:         apt-get install $(install_lines)"
[ -z "$(added_architectures)" ] || fail "main set: architecture added: $(added_architectures)"
grep -q '^apt-get .* update' "$CALLS" || fail "main set: no apt-get update"
grep -q '^sudo .*apt-get .* install ' "$CALLS" || fail "main set: apt-get install not through sudo"
[ "$status" -eq 0 ] || fail "main set: setup.sh exited with $status"

STUB_UID=0 run bash "$setup"
expect_install "main set as root" 1 "${main_set[@]}"
if grep -q '^sudo ' "$CALLS"; then fail "main set as root: sudo called"; fi

run bash "$setup" --tests
expect_install "--tests" 1 "${main_set[@]}" "${test_set[@]}"
echo "--tests:          apt-get install $(install_lines)"
echo "--tests:          dpkg --add-architecture $(added_architectures)"
[ "$(added_architectures)" = "arm64 " ] || fail "--tests: architectures added: '$(added_architectures)'"
first_add=$(grep -n '^dpkg --add-architecture' "$CALLS" | head -n 1 | cut -d: -f1)
first_apt=$(grep -n '^apt-get ' "$CALLS" | head -n 1 | cut -d: -f1)
if [ -n "$first_add" ] && [ -n "$first_apt" ] && [ "$first_add" -gt "$first_apt" ]; then
  fail "--tests: arm64 added after apt-get ran"
fi
[ "$(install_lines | wc -l)" -eq 1 ] || fail "--tests: $(install_lines | wc -l) install calls"

# arm64 already a foreign architecture: not added again.
echo arm64 >"$FOREIGN"
run bash "$setup" --tests
expect_install "--tests, arm64 present" 1 "${main_set[@]}" "${test_set[@]}"
[ -z "$(added_architectures)" ] || fail "--tests, arm64 present: added again"

# Everything present: nothing installed, nothing added, in either mode.
printf '%s\n' '* amd64' '* arm64' >"$INSTALLED"
: >"$FOREIGN"
for args in "" --tests; do
  run bash "$setup" $args
  expect_no_install "all present ($args)"
  grep -q 'all packages present' "$work/out" || fail "all present ($args): $(cat "$work/out")"
  [ "$status" -eq 0 ] || fail "all present ($args): exited with $status"
done

# Some present: only the others. A package of another architecture than the
# one asked for does not count (liblapack-dev only for amd64), one of
# architecture "all" does (python3-mpmath).
: >"$INSTALLED"
for p in "${main_set[@]}" "${test_set[@]}"; do
  case "$p" in
    wine64 | liblapack-dev:arm64 | octave) ;;
    python3-mpmath) echo "$p all" >>"$INSTALLED" ;;
    *:arm64) echo "${p%:arm64} arm64" >>"$INSTALLED" ;;
    *) echo "$p amd64" >>"$INSTALLED" ;;
  esac
done
echo "liblapack-dev amd64" >>"$INSTALLED"
echo arm64 >"$FOREIGN"
run bash "$setup" --tests
expect_install "some present (--tests)" 1 octave wine64 liblapack-dev:arm64
run bash "$setup"
expect_install "some present (main set)" 1 octave

# An unknown option installs nothing.
nothing_installed
run bash "$setup" --test
[ "$status" -ne 0 ] || fail "--test: accepted"
expect_no_install "--test"

# The callers: build.sh and demo.sh ask for the main set and configure
# without the tests and benchmarks; build.sh --tests and test.sh for both
# sets, with them (the sanitizer build without the benchmarks).
# A folder whose cache has the tests off loses the test list an earlier
# configuration left there; one with them keeps it.
nothing_installed
b=$work/build s=$work/build-sanitize
# cache_says VALUE: the folder's cache (which the cmake stand-in leaves as
# it is) has VORAL_BUILD_TESTS at VALUE, and a list of tests is there.
cache_says() {
  mkdir -p "$b"
  echo "VORAL_BUILD_TESTS:BOOL=$1" >"$b/CMakeCache.txt"
  echo 'subdirs("tests")' >"$b/CTestTestfile.cmake"
}
cache_says OFF
run env BUILD_DIR="$b" bash "$root/scripts/build.sh"
[ ! -e "$b/CTestTestfile.cmake" ] || fail "build.sh: the test list of tests turned off kept"
expect_install "build.sh" 1 "${main_set[@]}"
echo "build.sh:         apt-get install $(install_lines)"
[ -z "$(added_architectures)" ] || fail "build.sh: architecture added"
expect_configure "build.sh" "$b" VORAL_MEX=ON VORAL_BUILD_TESTS=OFF VORAL_BUILD_BENCHMARKS=OFF
grep -q "^cmake --build $b" "$CALLS" || fail "build.sh: no build of $b"
[ "$status" -eq 0 ] || fail "build.sh: exited with $status: $(tail -n 3 "$work/out")"

run env BUILD_DIR="$b" bash "$root/scripts/demo.sh" "$work/pictures"
expect_install "demo.sh" 1 "${main_set[@]}"
echo "demo.sh:          apt-get install $(install_lines)"
[ -z "$(added_architectures)" ] || fail "demo.sh: architecture added"
expect_configure "demo.sh" "$b" VORAL_MEX=ON VORAL_BUILD_TESTS=OFF VORAL_BUILD_BENCHMARKS=OFF
grep -qF "addpath('$b/mex')" "$CALLS" && grep -qF "voral_demo('$work/pictures')" "$CALLS" ||
  fail "demo.sh: the demonstration not run from $b/mex: $(grep '^octave' "$CALLS" || true)"
[ "$status" -eq 0 ] || fail "demo.sh: exited with $status: $(tail -n 3 "$work/out")"

cache_says ON
run env BUILD_DIR="$b" bash "$root/scripts/build.sh" --tests -DVORAL_BUILD_BENCHMARKS=OFF
[ -e "$b/CTestTestfile.cmake" ] || fail "build.sh --tests: the test list removed"
rm -rf "$b"
expect_install "build.sh --tests" 1 "${main_set[@]}" "${test_set[@]}"
expect_configure "build.sh --tests" "$b" VORAL_BUILD_TESTS=ON VORAL_BUILD_BENCHMARKS=OFF
if grep -q -- '--tests' <(grep '^cmake ' "$CALLS"); then fail "build.sh --tests: the option reached cmake"; fi

# test.sh, as far as its fuzz build (where the cmake stand-in fails).
run env BUILD_DIR="$b" SANITIZE_BUILD_DIR="$s" FUZZ_BUILD_DIR="$work/build-fuzz" bash "$root/scripts/test.sh"
expect_install "test.sh" 1 "${main_set[@]}" "${test_set[@]}"
echo "test.sh:          apt-get install $(install_lines | head -n 1)"
expect_configure "test.sh" "$b" VORAL_MEX=ON VORAL_BUILD_TESTS=ON VORAL_BUILD_BENCHMARKS=ON VORAL_SANITIZE=
expect_configure "test.sh (sanitizer build)" "$s" VORAL_SANITIZE=ON VORAL_BUILD_TESTS=ON VORAL_BUILD_BENCHMARKS=OFF
grep -q -- '-DVORAL_FUZZ=ON' "$CALLS" || fail "test.sh: stopped before the fuzz build: $(tail -n 5 "$work/out")"
[ "$status" -ne 0 ] || fail "test.sh: went on after its fuzz build failed"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "setup.sh's sets and their callers checked"
