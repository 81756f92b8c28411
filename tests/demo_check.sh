#!/usr/bin/env bash
# Runs the demonstration headless into a temporary folder and checks its
# summary and pictures.
set -euo pipefail
root=$1
mexdir=$2
octave=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$octave" --no-gui --no-window-system --norc --quiet --eval \
  "addpath('$mexdir'); addpath('$root/scripts'); voral_demo('$out');" | tee "$out/summary.txt"
grep -q '^pictures in ' "$out/summary.txt"
[ "$(grep -c -E '^[0-9]+ +[0-9.]+ +[0-9.]+ %' "$out/summary.txt")" -eq 3 ]
for f in scene_db.png mask_N5_t0.35.png overlay_N7_t0.25.png mask_N11_t0.2.png; do
  [ -s "$out/$f" ] || { echo "missing picture $f"; exit 1; }
  head -c 8 "$out/$f" | od -An -tx1 | grep -q '89 50 4e 47' || { echo "$f is not a PNG"; exit 1; }
done
"$octave" --no-gui --no-window-system --norc --quiet --eval "
  m = imread ('$out/mask_N7_t0.25.png');
  assert (isequal (size (m), [512 512]));
  v = unique (double (m(:)));
  assert (numel (v) == 2 && v(1) == 0, 'a mask picture holds two levels');
"
echo "demo pictures checked"
