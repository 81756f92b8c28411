#!/usr/bin/env bash
# Checks that the objects compiled for AVX2 or AVX-512 define no weak
# function that another object could also define: the linker keeps one copy
# of such a function, and if it kept the wide one, a processor without those
# instructions would fault in code that is meant to run everywhere. A weak
# function of an instruction-set object must name its instruction set (an
# xsimd template of it); anything else must have internal linkage.
set -euo pipefail
status=0
checked=0
for archive in "$@"; do
  while read -r member type name; do
    checked=$((checked + 1))
    case $member in *_avx2.cpp.o:) isa=avx2 ;; *) isa=avx512 ;; esac
    if [[ $type =~ ^[Wu]$ && $name != *"$isa"* ]]; then
      echo "$archive ${member%:}: weak symbol $name ($type) does not belong to $isa"
      status=1
    fi
  done < <(nm -A --defined-only "$archive" | sed -n 's/^[^:]*:\([^:]*_avx\(2\|512\)\.cpp\.o:\)[0-9a-f]* \([A-Za-z]\) \(.*\)$/\1 \3 \4/p')
done
if [ "$checked" -eq 0 ]; then
  echo "no AVX2 or AVX-512 object found in $*"
  exit 1
fi
[ "$status" -eq 0 ] && echo "$checked symbols of the AVX2 and AVX-512 objects checked: no shared weak function"
exit "$status"
