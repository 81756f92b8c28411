#!/usr/bin/env bash
# Checks that shared objects need nothing but the C runtime: every NEEDED
# entry of their dynamic section is libc, libm, libgcc_s or the loader, or
# libdl or libpthread where glibc splits them off; with --host NAME before the
# files, also the host library NAME that provides the MEX API (MATLAB's
# libmx and libmex, or Octave's liboctinterp where it stands in for them).
# Prints each file's entries.
# Usage: check_needed.sh [--host NAME]... FILE...
set -euo pipefail
allowed='libc\.so\.6|libm\.so\.6|libgcc_s\.so\.1|ld-linux[-a-z0-9_]*\.so\.[0-9]+|libdl\.so\.2|libpthread\.so\.0'
while [ "${1:-}" = --host ]; do
  allowed="$allowed|$(sed 's/[.]/\\./g' <<<"$2")"
  shift 2
done
allowed="^($allowed)\$"
status=0
for file in "$@"; do
  needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
  if [ -z "$needed" ]; then
    echo "$file: no NEEDED entries (not a dynamically linked object?)"
    status=1
    continue
  fi
  echo "$file needs: $(echo $needed)"
  others=$(grep -Ev "$allowed" <<<"$needed" || true)
  if [ -n "$others" ]; then
    echo "  FAIL: more than the C runtime: $(echo $others)"
    status=1
  fi
done
exit $status
