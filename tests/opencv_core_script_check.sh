#!/usr/bin/env bash
# Checks scripts/build_opencv_core.cmake's handling of an archive, without
# building OpenCV: a download (from a file:// address) whose SHA256 differs
# is refused and removed; one that matches is unpacked, and a folder that is
# no OpenCV source, or an archive of more than one folder, is refused with
# its reason; so is a call without PREFIX.
# Usage: opencv_core_script_check.sh ROOT CMAKE
set -euo pipefail
script=$1/scripts/build_opencv_core.cmake
cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# expect_failure TEXT CMAKE-ARGS...: the script fails, printing TEXT.
expect_failure() {
  local text=$1 out
  shift
  if out=$("$cmake" "$@" -P "$script" 2>&1); then
    echo "FAIL: succeeded, expected '$text'"; status=1; return
  fi
  # CMake wraps its messages at spaces.
  if ! tr -s ' \n' '  ' <<<"$out" | grep -qF -- "$text"; then
    echo "FAIL: expected '$text' in:"; echo "$out" | sed 's/^/    /'; status=1; return
  fi
  echo "ok: refused with '$text'"
}

mkdir -p "$work/one/notopencv-1.0" "$work/two/a" "$work/two/b"
echo text >"$work/one/notopencv-1.0/README"
echo text >"$work/two/a/README"
echo text >"$work/two/b/README"
tar -czf "$work/one.tar.gz" -C "$work/one" notopencv-1.0
tar -czf "$work/two.tar.gz" -C "$work/two" a b
one=$(sha256sum "$work/one.tar.gz" | cut -d' ' -f1)
two=$(sha256sum "$work/two.tar.gz" | cut -d' ' -f1)
wrong=$(printf '%064d' 0)

expect_failure "pass -DPREFIX" -DURL="file://$work/one.tar.gz" -DSHA256="$one"
expect_failure "has SHA256 $one, expected $wrong" -DPREFIX="$work/p1" -DURL="file://$work/one.tar.gz" \
  -DSHA256="$wrong"
if [ -n "$(find "$work/p1-build/download" -type f 2>/dev/null)" ]; then
  echo "FAIL: the download with the wrong SHA256 was kept"; status=1
fi
expect_failure "needs its -DSHA256" -DPREFIX="$work/p1" -DURL="file://$work/one.tar.gz"
# The hash in capitals is the same hash.
expect_failure "notopencv-1.0 is not an OpenCV source folder" -DPREFIX="$work/p2" \
  -DURL="file://$work/one.tar.gz" -DSHA256="${one^^}"
if [ ! -f "$work/p2-build/source-$one/notopencv-1.0/README" ]; then
  echo "FAIL: the archive was not unpacked into the build folder"; status=1
fi
expect_failure "does not unpack into one folder" -DPREFIX="$work/p3" -DURL="file://$work/two.tar.gz" \
  -DSHA256="$two"
expect_failure "is not an OpenCV source folder" -DPREFIX="$work/p4" -DSOURCE="$work/one/notopencv-1.0"
if [ -e "$work/p2" ] || [ -e "$work/p4" ]; then
  echo "FAIL: something was installed from a source that is no OpenCV"; status=1
fi
exit $status
