#!/usr/bin/env bash
# Checks that Windows MEX DLLs import only the MEX API (libmx.dll,
# libmex.dll) and Windows' own DLLs (KERNEL32, the C runtime msvcrt or the
# universal CRT): nothing of MinGW's runtime (libstdc++-6, libgcc_s_seh-1,
# libwinpthread-1), no OpenCV or zlib DLL; and that they export mexFunction
# and nothing else. Prints each file's imports. MEX_API_DLLS names the DLLs
# of the host's API instead, each of which must be imported (Octave's:
# liboctinterp.dll).
set -euo pipefail
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
read -r -a api <<<"${MEX_API_DLLS:-libmx.dll libmex.dll}"
api_pattern=$(printf '%s\n' "${api[@]}" | tr 'A-Z' 'a-z' | sed 's/\./\\./g' | paste -sd '|')
allowed="^($api_pattern|kernel32\\.dll|msvcrt\\.dll|ucrtbase\\.dll|api-ms-win-crt-[a-z0-9-]+\\.dll)\$"
status=0
for file in "$@"; do
  dump=$("$objdump" -p "$file")
  imports=$(sed -n 's/^[[:space:]]*DLL Name: \(.*\)$/\1/p' <<<"$dump")
  echo "$file imports: $(echo $imports)"
  others=$(tr 'A-Z' 'a-z' <<<"$imports" | grep -Ev "$allowed" || true)
  if [ -n "$others" ]; then
    echo "  FAIL: imports beyond the MEX API and Windows: $(echo $others)"
    status=1
  fi
  for dll in "${api[@]}"; do
    if ! tr 'A-Z' 'a-z' <<<"$imports" | grep -qxF "$(tr 'A-Z' 'a-z' <<<"$dll")"; then
      echo "  FAIL: the MEX API is not imported from $dll"
      status=1
    fi
  done
  # The export table's name entries: "[ordinal] name".
  exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && /^[[:space:]]*\[/ { print $NF; next }
                 on { on = 0 }' <<<"$dump" | sort -u)
  if [ "$exports" != mexFunction ]; then
    echo "  FAIL: exports '$(echo $exports)', not mexFunction alone"
    status=1
  fi
done
exit $status
