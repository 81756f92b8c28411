#!/usr/bin/env bash
# Checks that a compiler without C++17 stops at the sources' own message
# (engine/language_level.h) before anything else fails: every source of both
# MEX files is compiled at -std=c++14, with a folder ahead of the system's
# headers whose <optional> fails as a missing header does (as with GCC 6,
# which has none). Each source must compile, or its first error must be the
# message, and at least one source must give it.
#
#   language_level_check.sh CXX ROOT OPENCV_INCLUDE XSIMD_INCLUDE MEX_INCLUDE
set -euo pipefail
cxx=$1
root=$2
opencv_include=$3
xsimd_include=$4
mex_include=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
message='need C++17 and <optional>'

mkdir "$work/include" "$work/absent"
ln -s "$xsimd_include/xsimd" "$work/include/xsimd"
printf '#error "no <optional> here"\n' >"$work/absent/optional"

x86_64=false
case "$("$cxx" -dumpmachine)" in x86_64-* | amd64-*) x86_64=true ;; esac

sources=("$root"/bridge/*.cpp "$root"/engine/*.cpp "$root"/classifier/*.cpp "$root"/floorclamp/*.cpp)
for source in "${sources[@]}"; do
  flags=()
  $x86_64 && case "$source" in
    *_avx2.cpp) flags=(-mavx2) ;;
    *_avx512.cpp) flags=(-mavx512f -mavx512cd -mavx512dq -mavx512bw -mavx512vl) ;;
  esac
  name=$(basename "$source" .cpp)
  ("$cxx" -std=c++14 "${flags[@]}" -fsyntax-only -I"$work/absent" -I"$root" \
    -isystem "$opencv_include" -isystem "$work/include" -isystem "$mex_include" "$source" \
    >"$work/$name.log" 2>&1 && touch "$work/$name.compiles" || true) &
done
for job in $(jobs -p); do wait "$job"; done

status=0
stopped=0
for source in "${sources[@]}"; do
  name=$(basename "$source" .cpp)
  rel=${source#"$root"/}
  first=$(grep -m 1 'error' "$work/$name.log" || true)
  if [ -e "$work/$name.compiles" ]; then
    continue
  elif [[ "$first" == *"$message"* ]]; then
    stopped=$((stopped + 1))
  else
    echo "$rel: the first error is not the message: $first"
    status=1
  fi
done
if [ $stopped -eq 0 ]; then
  echo "no source stops at the message"
  status=1
fi
if [ $status -eq 0 ]; then
  echo "$stopped of ${#sources[@]} sources stop at the message at C++14; the others compile"
fi
exit $status
