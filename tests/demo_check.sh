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
grep -q -E '^looks: [0-9.]+, estimated by VORAL_looks.* \(standard error [0-9.]+\)$' "$out/summary.txt"
grep -q -E '^brightness: amplitudes divided by the patch.s root mean square amplitude [0-9.]+$' \
  "$out/summary.txt"
rows=$(grep -E '^[0-9]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ % +[0-9.]+ % \([0-9]+ of [0-9]+\)' "$out/summary.txt")
[ "$(echo "$rows" | wc -l)" -eq 3 ]
# At 1 % false alarms (the first row, N = 5) the flat areas' rate is near 1 %.
echo "$rows" | head -1 | awk '$2 == 0.01 && $6 > 0.7 && $6 < 1.3 { ok = 1 } END { exit !ok }'
for f in scene_db.png mask_N5_pfa0.01.png overlay_N7_pfa0.001.png mask_N11_pfa0.0001.png; do
  [ -s "$out/$f" ] || { echo "missing picture $f"; exit 1; }
  head -c 8 "$out/$f" | od -An -tx1 | grep -q '89 50 4e 47' || { echo "$f is not a PNG"; exit 1; }
done
"$octave" --no-gui --no-window-system --norc --quiet --eval "
  m = imread ('$out/mask_N7_pfa0.001.png');
  assert (isequal (size (m), [512 512]));
  v = unique (double (m(:)));
  assert (numel (v) == 2 && v(1) == 0, 'a mask picture holds two levels');
"
echo "demo pictures checked"
