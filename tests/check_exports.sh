#!/usr/bin/env bash
# Checks that a MEX file exports exactly the given symbols (default:
# mexFunction) and no other. Version tags (name@@TAG, and the tag's own
# absolute symbol) are not symbols of the file's code.
set -euo pipefail
file=$1
shift
expected=$(printf '%s\n' "${@:-mexFunction}" | sort -u)
exported=$(readelf --dyn-syms -W "$file" |
  awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $7 != "ABS" && ($5 == "GLOBAL" || $5 == "WEAK") {
         sub(/@.*/, "", $8); print $8 }' | sort -u)
if [ "$exported" != "$expected" ]; then
  echo "$file exports:"; echo "$exported"
  exit 1
fi
echo "$file exports only $(echo $expected)"
