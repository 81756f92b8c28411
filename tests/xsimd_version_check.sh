#!/usr/bin/env bash
# The xsimd release check of every build: CMake's (cmake/XsimdVersion.cmake),
# the Octave package's Makefile, build_voral_mex and the compatibility
# header itself, each given folders whose xsimd/config/xsimd_config.hpp
# names a release. Releases before 8.1 or after 14.x, and a folder without a
# version, must stop each of them with a message that names the release
# found, the supported range and where to get one; releases inside the
# range must pass.
#
#   xsimd_version_check.sh SOURCE_DIR CXX OCTAVE
set -euo pipefail
src=$1
cxx=$2
octave=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# fake VERSION: a folder whose xsimd headers claim that release; their
# xsimd.hpp stops any compilation that gets as far as including it.
fake() {
  local dir=$work/xsimd-$1
  mkdir -p "$dir/xsimd/config"
  if [ "$1" != none ]; then
    printf '#define XSIMD_VERSION_MAJOR %s\n#define XSIMD_VERSION_MINOR %s\n#define XSIMD_VERSION_PATCH 0\n' \
      "${1%.*}" "${1#*.}" >"$dir/xsimd/config/xsimd_config.hpp"
  else
    echo '// no version here' >"$dir/xsimd/config/xsimd_config.hpp"
  fi
  echo '#error "fake xsimd.hpp reached"' >"$dir/xsimd/xsimd.hpp"
  echo "$dir"
}

# expect_refusal WHO VERSION OUTPUT: the message names what it must (read
# with its lines joined: CMake wraps long messages).
expect_refusal() {
  local who=$1 version=$2 output=$3
  local found="xsimd $version" flat
  [ "$version" = none ] && found="no xsimd version"
  flat=$(tr -s ' \n' '  ' <<<"$output")
  for part in "$found" "8.1 to 14.x" "github.com/xtensor-stack/xsimd/releases"; do
    if ! grep -qF -- "$part" <<<"$flat"; then
      fail "$who, xsimd $version: the message lacks '$part':"
      sed 's/^/    | /' <<<"$output"
      return
    fi
  done
  echo "ok: $who refuses xsimd $version"
}

mkdir -p "$work/package/bridge"
echo 'int f() { return 0; }' >"$work/package/bridge/a.cpp"
cd "$work"
for version in 7.6 8.0 15.0 none 8.1 13.2 14.3; do
  dir=$(fake "$version")
  inside=false
  case $version in 8.1 | 13.2 | 14.3) inside=true ;; esac

  # CMake, as the build's configure step runs it.
  status=0
  output=$(cmake -DXSIMD_INCLUDE_DIR="$dir" -P "$src/cmake/XsimdVersion.cmake" 2>&1) || status=$?
  if $inside; then
    if [ "$status" -ne 0 ]; then fail "CMake refuses xsimd $version: $output"; else echo "ok: CMake takes xsimd $version"; fi
  elif [ "$status" -eq 0 ]; then
    fail "CMake takes xsimd $version"
  else
    expect_refusal CMake "$version" "$output"
  fi

  # The package's Makefile, up to the commands it would run on a source.
  status=0
  output=$(make -n -C "$work/package" -f "$src/package/Makefile" XSIMD_INCLUDE="$dir" 2>&1) ||
    status=$?
  if $inside; then
    if [ "$status" -ne 0 ]; then
      fail "the Makefile refuses xsimd $version: $output"
    elif ! grep -qF -- "-I$dir" <<<"$output"; then
      fail "the Makefile's compile commands do not name $dir"
    else
      echo "ok: the Makefile takes xsimd $version"
    fi
  elif [ "$status" -eq 0 ]; then
    fail "the Makefile takes xsimd $version"
  else
    expect_refusal Makefile "$version" "$output"
  fi

  # The header, for a compiler run outside every build: inside the range it
  # goes on to include xsimd.hpp (here the fake one, which stops it); outside,
  # its own error comes first.
  status=0
  output=$(echo '#include "engine/xsimd_compat.h"' |
    "$cxx" -std=c++17 -fsyntax-only -I"$src" -isystem "$dir" -x c++ - 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then
    fail "the header compiled against fake headers"
  elif $inside; then
    if grep -q 'fake xsimd.hpp reached' <<<"$output"; then
      echo "ok: the header takes xsimd $version"
    else
      fail "the header refuses xsimd $version: $output"
    fi
  elif ! grep -m 1 'error' <<<"$output" | grep -qF "8.1 to 14.x"; then
    fail "the header does not stop at xsimd $version: $output"
  elif [ "$version" != none ] && ! grep -qF "xsimd found: $version" <<<"$output"; then
    fail "the header does not name xsimd $version: $output"
  else
    echo "ok: the header refuses xsimd $version"
  fi

  # build_voral_mex, building for real: a refusal comes before any compile;
  # inside the range the build goes on until the fake xsimd.hpp stops it.
  status=0
  output=$("$octave" --no-gui --no-window-system --norc --quiet --eval "
    addpath('$src/scripts');
    try
      build_voral_mex('$work/out-$version', 'XsimdInclude', '$dir');
      disp('BUILT');
    catch err
      printf('ERROR %s: %s\n', err.identifier, err.message);
    end" 2>&1) || status=$?
  if $inside; then
    if grep -q 'build_voral_mex:xsimdVersion' <<<"$output" || grep -q BUILT <<<"$output" ||
      ! grep -q 'fake xsimd.hpp reached' <<<"$output"; then
      fail "build_voral_mex with xsimd $version:"
      sed 's/^/    | /' <<<"$output"
    else
      echo "ok: build_voral_mex takes xsimd $version"
    fi
  elif ! grep -q '^ERROR build_voral_mex:xsimdVersion: ' <<<"$output" ||
    grep -q '^compile ' <<<"$output"; then
    fail "build_voral_mex with xsimd $version:"
    sed 's/^/    | /' <<<"$output"
  else
    expect_refusal build_voral_mex "$version" "$(grep '^ERROR' <<<"$output")"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every build takes xsimd 8.1 to 14.x and refuses the rest"
