#!/usr/bin/env bash
# Checks that the objects compiled for a target with flags of its own (AVX2,
# AVX-512: every target of engine/simd_targets.h whose flags are not empty)
# define no weak function that another object could also define: the linker
# keeps one copy of such a function, and if it kept the wide one, a
# processor without those instructions would fault in code that is meant to
# run everywhere. A weak function of a target's object must carry the
# target's name or one of its features (its namespace simd_<target>, or an
# xsimd template of its architecture); anything else must have internal
# linkage.
#   check_isa_objects.sh ARCHIVE...
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
list=$root/engine/simd_targets.h

# name|features for every flagged x86-64 target of the list.
targets=$(sed -n 's/^ *X(ctx, *\([a-z0-9_]*\), *x86_64, *"\([^"]\+\)", *"[^"]*", *"\([^"]*\)", *[a-z]*).*$/\1|\3/p' "$list")
if [ -z "$targets" ]; then
  echo "no flagged x86-64 target read from $list"
  exit 1
fi

status=0
checked=0
for entry in $(printf '%s\n' "$targets" | tr ' ' ','); do
  name=${entry%%|*}
  marks=$(printf '%s' "${entry#*|}" | tr ',' ' ')
  objects=0
  for archive in "$@"; do
    while read -r member type symbol; do
      checked=$((checked + 1))
      [[ $type =~ ^[Wu]$ ]] || continue
      ok=0
      for mark in $name $marks; do
        if [[ $symbol == *"$mark"* ]]; then ok=1; fi
      done
      if [ "$ok" -eq 0 ]; then
        echo "$archive $member: weak symbol $symbol ($type) does not belong to $name"
        status=1
      fi
    done < <(nm -A --defined-only "$archive" |
      sed -n "s/^[^:]*:\([^:]*_${name}\.cpp\.o\):[0-9a-f]* \([A-Za-z]\) \(.*\)$/\1 \2 \3/p")
    objects=$((objects + $(ar t "$archive" | grep -c "_${name}\.cpp\.o$" || true)))
  done
  if [ "$objects" -eq 0 ]; then
    echo "no object of the target $name in $*"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$checked symbols of the flagged targets' objects checked: no shared weak function"
exit "$status"
