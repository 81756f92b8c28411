#!/usr/bin/env bash
# Runs every case of hostile_case.m in its own Octave process, in parallel,
# so that a crash shows as one failed case. Prints one line per failure and
# the counts.
set -uo pipefail
octave=$1
mexdir=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run() { "$octave" --no-gui --no-window-system --norc --quiet --eval "addpath('$mexdir'); addpath('$here'); $1"; }
count=$(run "printf ('%d\n', hostile_case ());" 2>/dev/null | tail -n 1)
[[ "$count" =~ ^[0-9]+$ ]] || { echo "could not count the cases: $count"; exit 1; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export -f run
export octave mexdir here
seq 1 "$count" | xargs -P "$(nproc)" -I{} bash -c \
  'run "hostile_case ({});" > "'"$logs"'/{}.log" 2>&1; echo $? > "'"$logs"'/{}.rc"'
failed=0
for k in $(seq 1 "$count"); do
  rc=$(cat "$logs/$k.rc")
  if [ "$rc" != 0 ] || ! grep -q "^case $k (.*): as documented" "$logs/$k.log"; then
    failed=$((failed + 1))
    echo "case $k failed (exit $rc):"; grep -v 'ignoring const execution_exception' "$logs/$k.log" | sed 's/^/    /'
  fi
done
echo "hostile sweep: $((count - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
