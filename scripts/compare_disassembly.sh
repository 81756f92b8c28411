#!/usr/bin/env bash
# Compares the code of two sets of objects, function by function: for a
# change that should leave the compiled code as it was (a header split, a
# rename), built before and after into two folders.
#
#   OBJDUMP=objdump bash scripts/compare_disassembly.sh BEFORE-DIR AFTER-DIR
#
# Each object of BEFORE-DIR (*.o, *.obj) is paired with the one of the same
# name in AFTER-DIR and disassembled by $OBJDUMP -d -r --no-show-raw-insn
# (for another architecture, its binutils' objdump), relocations included,
# so that a call or a load names its target. An instruction's address, and
# the address printed before a branch target's <symbol+offset>, are left out:
# a function that only moved compares equal. Prints one line an object: the
# functions that are the same, those that differ and those found on one side
# only (a renamed function shows as one of each), and whether the whole
# disassembly is the same line for line. Exits 1 if any function differs or
# is missing on one side.
set -euo pipefail
if [ $# -ne 2 ]; then
  sed -n 's/^#   //p' "$0" >&2
  exit 2
fi
before=$1
after=$2
objdump=${OBJDUMP:-objdump}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# functions OBJECT DIR: one file a function in DIR, named by its symbol,
# holding its instructions without their addresses.
functions() {
  mkdir -p "$2"
  "$objdump" -d -r --no-show-raw-insn "$1" | awk -v dir="$2" '
    /^[0-9a-f]+ <.*>:$/ {
      name = $2
      sub(/^</, "", name)
      sub(/>:$/, "", name)
      file = dir "/" name
      next
    }
    /^Disassembly of section / || /^$/ { file = ""; next }
    file != "" {
      line = $0
      sub(/^ *[0-9a-f]+:\t/, "", line)
      sub(/^\t+[0-9a-f]+: /, "reloc ", line)
      gsub(/[0-9a-f]+ </, "<", line)
      print line >> file
    }'
}

status=0
objects=0
for object in "$before"/*.o "$before"/*.obj; do
  [ -e "$object" ] || continue
  name=$(basename "$object")
  objects=$((objects + 1))
  if [ ! -e "$after/$name" ]; then
    printf '%s: no object of that name in %s\n' "$name" "$after"
    status=1
    continue
  fi
  rm -rf "$work/b" "$work/a"
  functions "$object" "$work/b"
  functions "$after/$name" "$work/a"
  same=0
  differ=()
  gone=()
  added=()
  for f in "$work"/b/*; do
    [ -e "$f" ] || continue
    symbol=$(basename "$f")
    if [ ! -e "$work/a/$symbol" ]; then
      gone+=("$symbol")
    elif cmp -s "$f" "$work/a/$symbol"; then
      same=$((same + 1))
    else
      differ+=("$symbol")
    fi
  done
  for f in "$work"/a/*; do
    [ -e "$f" ] || continue
    symbol=$(basename "$f")
    [ -e "$work/b/$symbol" ] || added+=("$symbol")
  done
  whole=different
  if cmp -s <("$objdump" -d -r --no-show-raw-insn "$object" | tail -n +3) \
    <("$objdump" -d -r --no-show-raw-insn "$after/$name" | tail -n +3); then
    whole="the same line for line"
  fi
  printf '%s: %d functions the same, %d different, %d before only, %d after only; the whole disassembly %s\n' \
    "$name" "$same" "${#differ[@]}" "${#gone[@]}" "${#added[@]}" "$whole"
  for symbol in "${differ[@]}"; do printf '    differs:     %s\n' "$symbol"; done
  for symbol in "${gone[@]}"; do printf '    before only: %s\n' "$symbol"; done
  for symbol in "${added[@]}"; do printf '    after only:  %s\n' "$symbol"; done
  if [ ${#differ[@]} -gt 0 ] || [ ${#gone[@]} -gt 0 ] || [ ${#added[@]} -gt 0 ]; then status=1; fi
done
if [ "$objects" -eq 0 ]; then
  printf 'no objects in %s\n' "$before"
  exit 1
fi
exit "$status"
