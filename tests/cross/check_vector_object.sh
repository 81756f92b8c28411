#!/usr/bin/env bash
# Checks that an aarch64 kernel object computes with NEON vectors: some
# function of it whose name holds "sum" (the block sums) and some function
# whose name holds "decid" or "decision" (the decisions) each contain
# floating-point vector arithmetic on four single-precision lanes
# (fadd/fsub/fmul/fdiv vN.4s). Prints every such function with its count of
# those instructions.
#   check_vector_object.sh OBJECT [OBJDUMP]
set -euo pipefail
object=$1
objdump=${2:-aarch64-linux-gnu-objdump}

counts=$("$objdump" -d -C --no-show-raw-insn "$object" | awk '
  /^[0-9a-f]+ <.*>:$/ {
    name = substr($0, index($0, "<") + 1)
    name = substr(name, 1, length(name) - 2)
    if (!(name in n)) { n[name] = 0; order[++k] = name }
    next
  }
  /\tf(add|sub|mul|div)\tv[0-9]+\.4s/ { if (name != "") n[name]++ }
  END { for (i = 1; i <= k; ++i) printf "%d\t%s\n", n[order[i]], order[i] }')

status=0
for role in "sum" "decid|decision"; do
  matches=$(printf '%s\n' "$counts" | awk -F'\t' -v re="$role" 'tolower($2) ~ re' || true)
  if [ -z "$matches" ]; then
    echo "$object: no function named like /$role/"
    status=1
    continue
  fi
  printf '%s\n' "$matches" | awk -F'\t' '{ printf "  %4d vector float ops  %s\n", $1, $2 }'
  if ! printf '%s\n' "$matches" | awk -F'\t' '$1 > 0 { found = 1 } END { exit !found }'; then
    echo "$object: no function named like /$role/ does NEON float arithmetic on .4s lanes"
    status=1
  fi
done
exit "$status"
