#!/usr/bin/env bash
# Checks that a MEX file exports mexFunction and no other symbol.
set -euo pipefail
file=$1
exported=$(readelf --dyn-syms -W "$file" |
  awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") { print $8 }' | sort -u)
if [ "$exported" != "mexFunction" ]; then
  echo "$file exports:"; echo "$exported"
  exit 1
fi
echo "$file exports only mexFunction"
